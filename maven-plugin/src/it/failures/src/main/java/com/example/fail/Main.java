package com.example.fail;

public class Main {
  public static void main(String[] args) {}
}
