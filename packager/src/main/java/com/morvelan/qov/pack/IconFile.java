package com.morvelan.qov.pack;

import static com.morvelan.qov.pack.LittleEndian.readU16;
import static com.morvelan.qov.pack.LittleEndian.readU32;
import static com.morvelan.qov.pack.LittleEndian.writeU16;
import static com.morvelan.qov.pack.LittleEndian.writeU32;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * An icon file (.ico): one or more images of an icon, in the sizes and
 * colour depths the file offers, as a program image carries them.
 */
public final class IconFile {
  private static final int HEADER_SIZE = 6;  // reserved, type, count
  private static final int FILE_ENTRY_SIZE = 16;  // ends in the image's offset in the file
  private static final int GROUP_ENTRY_SIZE = 14;  // ends in the image's resource id
  private static final int TYPE_ICON = 1;
  private static final int BITMAP_INFO_HEADER_SIZE = 40;

  /** One image of an icon. */
  public static final class IconImage {
    // As the file's directory gives them; 0 means 256 (or no palette).
    public final int width, height, colorCount;
    public final int planes, bitCount;
    public final byte[] data;  // a BITMAPINFOHEADER bitmap or a PNG file

    public IconImage(int width, int height, int colorCount, int planes, int bitCount, byte[] data) {
      this.width = width;
      this.height = height;
      this.colorCount = colorCount;
      this.planes = planes;
      this.bitCount = bitCount;
      this.data = data;
    }
  }

  private IconFile() {}

  /**
   * Reads and checks path; throws PackError when it cannot be read or is no
   * icon file: a header other than an icon's, no images, an image outside the
   * file or one that is neither a bitmap nor a PNG.
   */
  public static List<IconImage> readIconFile(String path) {
    final byte[] file = readRegularFile(path);
    if (file.length < HEADER_SIZE || readU16(file, 0) != 0 || readU16(file, 2) != TYPE_ICON) {
      throw notAnIcon(path, "no icon header");
    }
    final int count = readU16(file, 4);
    if (count == 0) throw notAnIcon(path, "it holds no image");
    final int directoryEnd = HEADER_SIZE + count * FILE_ENTRY_SIZE;
    if (directoryEnd > file.length) throw notAnIcon(path, "its directory is cut short");

    final List<IconImage> images = new ArrayList<>();
    for (int i = 0; i < count; i++) {
      final int e = HEADER_SIZE + i * FILE_ENTRY_SIZE;
      final long size = readU32(file, e + 8);
      final long offset = readU32(file, e + 12);
      final String which = "image " + (i + 1);
      if (size == 0 || offset + size > file.length) throw notAnIcon(path, which + " lies outside the file");
      if (offset < directoryEnd) throw notAnIcon(path, which + " overlaps the directory");
      final byte[] data = Arrays.copyOfRange(file, (int) offset, (int) (offset + size));
      if (!isBitmapOrPng(data)) throw notAnIcon(path, which + " is neither a bitmap nor a PNG image");
      images.add(new IconImage(file[e] & 0xFF, file[e + 1] & 0xFF, file[e + 2] & 0xFF, readU16(file, e + 4),
          readU16(file, e + 6), data));
    }
    return images;
  }

  /**
   * The icon group resource naming the images, which the image carries as
   * icon resources numbered firstId, firstId + 1, ...
   */
  public static byte[] iconGroup(List<IconImage> images, int firstId) {
    final byte[] group = new byte[HEADER_SIZE + images.size() * GROUP_ENTRY_SIZE];
    writeU16(group, 2, TYPE_ICON);
    writeU16(group, 4, images.size());
    int e = HEADER_SIZE;
    int id = firstId;
    for (IconImage image : images) {
      group[e] = (byte) image.width;
      group[e + 1] = (byte) image.height;
      group[e + 2] = (byte) image.colorCount;
      writeU16(group, e + 4, image.planes);
      writeU16(group, e + 6, image.bitCount);
      writeU32(group, e + 8, image.data.length);
      writeU16(group, e + 12, id++);
      e += GROUP_ENTRY_SIZE;
    }
    return group;
  }

  private static byte[] readRegularFile(String path) {
    try {
      final Path file = Paths.get(path);
      if (Files.isRegularFile(file)) return Files.readAllBytes(file);
    } catch (IOException | InvalidPathException e) {
      // reported below, as any file that cannot be read
    }
    throw new PackError("cannot read " + path);
  }

  private static PackError notAnIcon(String path, String why) {
    return new PackError(path + " is not an icon file: " + why);
  }

  private static boolean isBitmapOrPng(byte[] image) {
    return "png".equals(ImageFormat.imageFormat(image))
        || image.length >= BITMAP_INFO_HEADER_SIZE && readU32(image, 0) == BITMAP_INFO_HEADER_SIZE;
  }
}
