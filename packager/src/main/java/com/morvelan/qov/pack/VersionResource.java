package com.morvelan.qov.pack;

import static com.morvelan.qov.pack.LittleEndian.writeU16;
import static com.morvelan.qov.pack.LittleEndian.writeU32;

import java.io.ByteArrayOutputStream;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Map;

/**
 * The version resource: the details a file's properties show for a program
 * (description, product, company, versions, copyright, original name).
 */
public final class VersionResource {
  /** The texts it can carry, in the order it carries them. */
  public static final List<String> VERSION_INFO_KEYS = Collections.unmodifiableList(Arrays.asList(
      "FileDescription", "ProductName", "CompanyName", "FileVersion", "ProductVersion", "LegalCopyright",
      "OriginalFilename"));

  private static final int BINARY = 0;
  private static final int TEXT = 1;
  private static final long FIXED_INFO_SIGNATURE = 0xFEEF04BDL;
  private static final long FIXED_INFO_VERSION = 0x00010000L;
  private static final long FLAGS_MASK = 0x3F;
  private static final long WINDOWS_NT32 = 0x00040004L;
  private static final long APPLICATION = 1;
  private static final int ENGLISH_US = 0x0409;
  private static final int UNICODE = 1200;

  private VersionResource() {}

  /**
   * The numeric form of a version text: up to four numbers of 0 to 65535
   * separated by points ("1.2.3" gives 1, 2, 3, 0); null for any other text.
   */
  public static int[] readNumericVersion(String text) {
    final int[] parts = new int[4];
    int i = 0;
    for (int part = 0; part < 4; part++) {
      int value = 0;
      final int start = i;
      while (i < text.length() && text.charAt(i) >= '0' && text.charAt(i) <= '9' && i - start < 5) {
        value = value * 10 + (text.charAt(i++) - '0');
      }
      if (i == start || value > 0xFFFF) return null;
      parts[part] = value;
      if (i == text.length()) return parts;
      if (text.charAt(i++) != '.') return null;
    }
    return null;
  }

  /**
   * The resource (one string table in US English, Unicode) for the given
   * (key, text) pairs, keys from VERSION_INFO_KEYS. The numeric file and
   * product versions come from the FileVersion and ProductVersion texts where
   * those read as numbers, else they are 0. Throws PackError when the texts
   * are too long for the resource.
   */
  public static byte[] versionResource(List<Map.Entry<String, String>> texts) {
    final List<byte[]> strings = new ArrayList<>();
    for (String key : VERSION_INFO_KEYS) {
      final String text = textOf(texts, key);
      if (text == null) continue;
      strings.add(block(key, TEXT, units(text), Math.min(text.length() + 1, 0xFFFF)));
    }
    final byte[] stringTable = block("040904B0", TEXT, new byte[0], 0, strings);
    final byte[] stringFileInfo = block("StringFileInfo", TEXT, new byte[0], 0, stringTable);
    final byte[] translation = new byte[4];
    writeU16(translation, 0, ENGLISH_US);
    writeU16(translation, 2, UNICODE);
    final byte[] var = block("Translation", BINARY, translation, translation.length);
    final byte[] varFileInfo = block("VarFileInfo", TEXT, new byte[0], 0, var);

    final long[] file = numericVersion(textOf(texts, "FileVersion"));
    final long[] product = numericVersion(textOf(texts, "ProductVersion"));
    // Signature, structure version, file and product versions, flags mask and
    // flags, operating system, file type and subtype, date.
    final long[] fields = {FIXED_INFO_SIGNATURE, FIXED_INFO_VERSION, file[0], file[1], product[0], product[1],
        FLAGS_MASK, 0, WINDOWS_NT32, APPLICATION, 0, 0, 0};
    final byte[] fixed = new byte[4 * fields.length];
    for (int i = 0; i < fields.length; i++) writeU32(fixed, 4 * i, fields[i]);
    return block("VS_VERSION_INFO", BINARY, fixed, fixed.length, stringFileInfo, varFileInfo);
  }

  private static String textOf(List<Map.Entry<String, String>> texts, String key) {
    for (Map.Entry<String, String> text : texts) {
      if (text.getKey().equals(key)) return text.getValue();
    }
    return null;
  }

  // The two 32-bit halves of a numeric version, 0 when text is null.
  private static long[] numericVersion(String text) {
    final int[] parts = text == null ? null : readNumericVersion(text);
    if (parts == null) return new long[] {0, 0};
    return new long[] {(long) parts[0] << 16 | parts[1], (long) parts[2] << 16 | parts[3]};
  }

  // The text's UTF-16 units, little-endian, and a terminating 0.
  private static byte[] units(String text) {
    final byte[] out = new byte[2 * text.length() + 2];
    for (int i = 0; i < text.length(); i++) writeU16(out, 2 * i, text.charAt(i));
    return out;
  }

  private static byte[] block(String key, int type, byte[] value, int valueLength, byte[]... children) {
    return block(key, type, value, valueLength, Arrays.asList(children));
  }

  // One block of the resource: its length, its value's length (in bytes for a
  // binary value, in UTF-16 units for a text), its type and its key, then the
  // value and the child blocks, each on a 4-byte boundary.
  private static byte[] block(String key, int type, byte[] value, int valueLength, List<byte[]> children) {
    final ByteArrayOutputStream out = new ByteArrayOutputStream();
    out.write(new byte[6], 0, 6);
    final byte[] keyUnits = units(key);
    out.write(keyUnits, 0, keyUnits.length);
    padTo4(out);
    out.write(value, 0, value.length);
    for (byte[] child : children) {
      padTo4(out);
      out.write(child, 0, child.length);
    }
    final byte[] block = out.toByteArray();
    if (block.length > 0xFFFF) throw new PackError("the version texts are too long for a version resource");
    writeU16(block, 0, block.length);
    writeU16(block, 2, valueLength);
    writeU16(block, 4, type);
    return block;
  }

  private static void padTo4(ByteArrayOutputStream out) {
    while (out.size() % 4 != 0) out.write(0);
  }
}
