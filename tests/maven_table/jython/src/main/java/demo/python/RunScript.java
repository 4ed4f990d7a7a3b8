package demo.python;

import org.python.util.PythonInterpreter;

/** Runs a Python script that imports modules of Python's standard library. */
public class RunScript {
  private static final String SCRIPT = String.join("\n",
      "import textwrap, json",
      "print(textwrap.fill('the standard library comes from the jar', 20))",
      "print(json.dumps({'jython': [1, 2]}))");

  public static void main(String[] args) {
    try (PythonInterpreter python = new PythonInterpreter()) {
      python.exec(SCRIPT);
    }
  }
}
