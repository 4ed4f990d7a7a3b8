package com.morvelan.qov.pack;

import static com.morvelan.qov.pack.LittleEndian.writeU16;
import static com.morvelan.qov.pack.LittleEndian.writeU32;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class IconFileTest {
  @TempDir Path folder;

  private static final byte[] BITMAP = bitmap();
  private static final byte[] PNG = {(byte) 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3};

  private static byte[] bitmap() {
    final byte[] bitmap = new byte[40 + 4 * 4 * 4 + 16];
    writeU32(bitmap, 0, 40);
    return bitmap;
  }

  // An icon file with a directory entry of (width, height, colours, planes,
  // bits, size, offset) per image, the images' data behind it.
  private static byte[] iconFile(int count, long[][] entries, byte[]... images) throws IOException {
    final byte[] header = new byte[6 + 16 * entries.length];
    writeU16(header, 2, 1);
    writeU16(header, 4, count);
    for (int i = 0; i < entries.length; i++) {
      final int e = 6 + 16 * i;
      for (int b = 0; b < 3; b++) header[e + b] = (byte) entries[i][b];
      writeU16(header, e + 4, (int) entries[i][3]);
      writeU16(header, e + 6, (int) entries[i][4]);
      writeU32(header, e + 8, entries[i][5]);
      writeU32(header, e + 12, entries[i][6]);
    }
    final ByteArrayOutputStream file = new ByteArrayOutputStream();
    file.write(header);
    for (byte[] image : images) file.write(image);
    return file.toByteArray();
  }

  private String write(byte[] bytes) throws IOException {
    final Path file = folder.resolve("app.ico");
    Files.write(file, bytes);
    return file.toString();
  }

  @Test
  void readsTheImagesAndNamesThemInAGroup() throws IOException {
    final long pngAt = 6 + 2 * 16;
    final long bitmapAt = pngAt + PNG.length;
    final String path = write(iconFile(2,
        new long[][] {{0, 0, 0, 1, 32, PNG.length, pngAt}, {16, 16, 4, 1, 4, BITMAP.length, bitmapAt}}, PNG, BITMAP));
    final List<IconFile.IconImage> images = IconFile.readIconFile(path);
    assertEquals(2, images.size());
    assertArrayEquals(PNG, images.get(0).data);
    assertArrayEquals(BITMAP, images.get(1).data);
    assertEquals(Arrays.asList(16, 16, 4, 1, 4), Arrays.asList(images.get(1).width, images.get(1).height,
        images.get(1).colorCount, images.get(1).planes, images.get(1).bitCount));

    // Each entry: width, height, colours, reserved, planes, bits, size, resource id.
    final byte[] group = {0, 0, 1, 0, 2, 0,
        0, 0, 0, 0, 1, 0, 32, 0, (byte) PNG.length, 0, 0, 0, 7, 0,
        16, 16, 4, 0, 1, 0, 4, 0, (byte) BITMAP.length, 0, 0, 0, 8, 0};
    assertArrayEquals(group, IconFile.iconGroup(images, 7));
  }

  @Test
  void refusesWhatIsNoIconFile() throws IOException {
    final long at = 6 + 16;
    final Object[][] cases = {
      {new byte[0], "no icon header"},
      {new byte[] {0, 0, 2, 0, 1, 0}, "no icon header"},  // a cursor
      {new byte[] {1, 0, 1, 0, 1, 0}, "no icon header"},
      {iconFile(0, new long[0][]), "it holds no image"},
      {iconFile(2, new long[][] {{16, 16, 0, 1, 32, BITMAP.length, at}}), "its directory is cut short"},
      {iconFile(1, new long[][] {{16, 16, 0, 1, 32, 0, at}}, BITMAP), "image 1 lies outside the file"},
      {iconFile(1, new long[][] {{16, 16, 0, 1, 32, BITMAP.length + 1, at}}, BITMAP), "image 1 lies outside the file"},
      {iconFile(1, new long[][] {{16, 16, 0, 1, 32, 8, 0xFFFFFFFCL}}, BITMAP), "image 1 lies outside the file"},
      {iconFile(1, new long[][] {{16, 16, 0, 1, 32, 16, at - 4}}, BITMAP), "image 1 overlaps the directory"},
      {iconFile(1, new long[][] {{16, 16, 0, 1, 32, 39, at}}, BITMAP), "image 1 is neither a bitmap nor a PNG image"},
      {iconFile(2, new long[][] {{0, 0, 0, 1, 32, PNG.length, at + 16}, {16, 16, 0, 1, 32, 3, at + 16 + 8}}, PNG),
          "image 2 is neither a bitmap nor a PNG image"},
    };
    for (Object[] c : cases) {
      final String path = write((byte[]) c[0]);
      final PackError error = assertThrows(PackError.class, () -> IconFile.readIconFile(path), (String) c[1]);
      assertEquals(path + " is not an icon file: " + c[1], error.getMessage());
    }
    for (String unreadable : new String[] {folder.resolve("missing.ico").toString(), folder.toString()}) {
      final PackError error = assertThrows(PackError.class, () -> IconFile.readIconFile(unreadable));
      assertEquals("cannot read " + unreadable, error.getMessage());
    }
  }
}
