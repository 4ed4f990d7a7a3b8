package compat;

public class Helper {
}
