// Brings class files compiled by a current javac to format 46.0, the format
// the launcher's support classes are shipped in. Run as a source program:
//   java -cp asm.jar:asm-tree.jar RetargetClassFiles.java CLASS-FILE...
// Each file is rewritten in place.

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;

import org.objectweb.asm.ClassReader;
import org.objectweb.asm.ClassWriter;
import org.objectweb.asm.Opcodes;
import org.objectweb.asm.Type;
import org.objectweb.asm.tree.AbstractInsnNode;
import org.objectweb.asm.tree.ClassNode;
import org.objectweb.asm.tree.FieldInsnNode;
import org.objectweb.asm.tree.FieldNode;
import org.objectweb.asm.tree.InsnList;
import org.objectweb.asm.tree.LdcInsnNode;
import org.objectweb.asm.tree.MethodInsnNode;
import org.objectweb.asm.tree.MethodNode;
import org.objectweb.asm.tree.VarInsnNode;

public class RetargetClassFiles {
  public static void main(String[] args) throws Exception {
    for (String arg : args) {
      Path file = Path.of(arg);
      ClassNode node = new ClassNode();
      // Format 46 knows no stack maps, and the shipped files carry no debug data.
      new ClassReader(Files.readAllBytes(file)).accept(node, ClassReader.SKIP_DEBUG | ClassReader.SKIP_FRAMES);
      retarget(node);
      ClassWriter writer = new ClassWriter(0);
      node.accept(writer);
      Files.write(file, writer.toByteArray());
    }
  }

  static void retarget(ClassNode node) {
    node.version = Opcodes.V1_2;
    // Attributes that format 46 does not have.
    node.outerClass = null;
    node.outerMethod = null;
    node.outerMethodDesc = null;
    node.nestHostClass = null;
    node.nestMembers = null;
    node.signature = null;

    // Fields a compiler adds for an inner class (the enclosing instance and
    // captured variables) are private to it; the captured values come first.
    // ASM writes ACC_SYNTHETIC as a Synthetic attribute for this format.
    for (FieldNode field : node.fields) {
      if ((field.access & Opcodes.ACC_SYNTHETIC) != 0) field.access |= Opcodes.ACC_PRIVATE;
    }
    node.fields.sort(Comparator.comparingInt(f -> f.name.startsWith("val$") ? 0 : 1));

    for (MethodNode method : node.methods) {
      if (method.name.equals("<init>")) storeCapturedFieldsAfterSuperCall(node, method);
      if (method.name.equals("<init>") && method.desc.equals(SYSTEM_LOADER_CONSTRUCTOR)) {
        method.access |= Opcodes.ACC_VARARGS;
      }
      refuseClassConstants(node, method);
    }
  }

  // The constructor a runtime calls, by reflection, to make a class its
  // system class loader. Since Java 18 reflection calls through method
  // handles, and a runtime starting up spins their classes first (about 8 ms
  // on Java 25); a constructor marked as taking variable arguments whose last
  // parameter is no array is called natively instead, as before Java 18. The
  // mark changes nothing else: no caller passes more arguments.
  static final String SYSTEM_LOADER_CONSTRUCTOR = "(Ljava/lang/ClassLoader;)V";

  // Current compilers store the enclosing instance and captured values before
  // calling the superclass constructor; the classic order calls it first.
  static void storeCapturedFieldsAfterSuperCall(ClassNode node, MethodNode method) {
    InsnList code = method.instructions;
    List<AbstractInsnNode> stores = new ArrayList<>();
    AbstractInsnNode insn = code.getFirst();
    while (isLoadThis(insn) && insn.getNext() instanceof VarInsnNode
        && insn.getNext().getNext() instanceof FieldInsnNode field
        && field.getOpcode() == Opcodes.PUTFIELD && field.owner.equals(node.name)) {
      stores.add(insn);
      stores.add(insn.getNext());
      stores.add(field);
      insn = field.getNext();
    }
    if (stores.isEmpty()) return;
    AbstractInsnNode superCall = insn;
    while (superCall != null && !(superCall instanceof MethodInsnNode call
        && call.getOpcode() == Opcodes.INVOKESPECIAL && call.name.equals("<init>")
        && call.owner.equals(node.superName))) {
      superCall = superCall.getNext();
    }
    if (superCall == null) throw new IllegalStateException(node.name + ": no superclass constructor call");
    for (AbstractInsnNode store : stores) code.remove(store);
    InsnList moved = new InsnList();
    for (AbstractInsnNode store : stores) moved.add(store);
    code.insert(superCall, moved);
  }

  // Format 46 has no class constants for ldc (class literals): the source
  // must use Class.forName instead.
  static void refuseClassConstants(ClassNode node, MethodNode method) {
    for (AbstractInsnNode insn : method.instructions) {
      if (insn instanceof LdcInsnNode ldc && ldc.cst instanceof Type) {
        throw new IllegalStateException(node.name + "." + method.name + ": a class literal (" + ldc.cst + ")");
      }
    }
  }

  static boolean isLoadThis(AbstractInsnNode insn) {
    return insn instanceof VarInsnNode load && load.getOpcode() == Opcodes.ALOAD && load.var == 0;
  }
}
