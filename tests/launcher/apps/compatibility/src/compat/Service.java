package compat;

public interface Service {
  String name();
}
