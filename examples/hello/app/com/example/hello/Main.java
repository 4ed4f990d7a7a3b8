package com.example.hello;

import com.example.greeting.Greeter;

/** The application half of the example: greets, then echoes its arguments. */
public class Main {
  public static void main(String[] args) throws Exception {
    System.out.println(Greeter.greeting());
    System.out.println("read from " + Greeter.class.getResource("greeting.txt"));
    for (int i = 0; i < args.length; i++) {
      System.out.println("argument " + i + ": " + args[i]);
    }
  }
}
