package com.morvelan.qov.pack;

import static com.morvelan.qov.pack.LittleEndian.readU16;
import static com.morvelan.qov.pack.LittleEndian.readU32;
import static com.morvelan.qov.pack.LittleEndian.writeU16;
import static com.morvelan.qov.pack.LittleEndian.writeU32;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * A Windows program image (PE32 or PE32+) as the packager extends it: the
 * headers read and checked against the file, data found by its address in
 * the loaded image, and one more section appended behind the others. No
 * section, header or address of the original image moves. Addresses, sizes
 * and other unsigned 32-bit fields travel as longs.
 */
public final class PeImage {
  /** Data directory entries the packager touches. */
  public static final int RESOURCE_DIRECTORY = 2;

  private static final int MAGIC_PE32 = 0x10B;
  private static final int MAGIC_PE32_PLUS = 0x20B;
  private static final int SECTION_HEADER_SIZE = 40;
  private static final long INITIALIZED_READ_ONLY_DATA = 0x40000040L;  // initialized data, readable
  private static final int SECURITY_DIRECTORY = 4;
  private static final int DEBUG_DIRECTORY = 6;
  private static final int DEBUG_ENTRY_SIZE = 28;
  private static final long U32_MAX = 0xFFFFFFFFL;

  // Offsets in the optional header, the same in PE32 and PE32+.
  private static final int SIZE_OF_INITIALIZED_DATA = 8;
  private static final int SECTION_ALIGNMENT = 32;
  private static final int FILE_ALIGNMENT = 36;
  private static final int SIZE_OF_IMAGE = 56;
  private static final int SIZE_OF_HEADERS = 60;
  private static final int CHECK_SUM = 64;

  private static final class Section {
    final int header;  // offset of its section-table entry
    final long virtualSize, virtualAddress, rawSize, rawOffset;

    Section(int header, long virtualSize, long virtualAddress, long rawSize, long rawOffset) {
      this.header = header;
      this.virtualSize = virtualSize;
      this.virtualAddress = virtualAddress;
      this.rawSize = rawSize;
      this.rawOffset = rawOffset;
    }
  }

  private byte[] bytes;
  private final String name;
  private final int fileHeader;  // the COFF header, after "PE\0\0"
  private final int optionalHeader;
  private final int directories;  // the data directory, inside the optional header
  private final long directoryCount;
  private final int sectionTable;
  private final long sizeOfHeaders;
  private final long fileAlignment;
  private final long sectionAlignment;
  private final List<Section> sections = new ArrayList<>();

  /**
   * Copies the image and checks its headers; throws PackError, naming the
   * image by name, when it is no PE image or a header points outside it.
   */
  public PeImage(byte[] data, String name) {
    this.bytes = data.clone();
    this.name = name;
    final int size = data.length;
    if (size < 64 || data[0] != 'M' || data[1] != 'Z') throw notUsable("no MZ header");
    final long signature = readU32(data, 0x3C);
    if (signature + 24 > size || !isPeSignature(data, (int) signature)) throw notUsable("no PE header");
    fileHeader = (int) signature + 4;
    optionalHeader = fileHeader + 20;
    final int optionalSize = readU16(data, fileHeader + 16);
    if (optionalHeader + optionalSize > size || optionalSize < 2) throw notUsable("the optional header is cut short");
    final int magic = readU16(data, optionalHeader);
    if (magic != MAGIC_PE32 && magic != MAGIC_PE32_PLUS) throw notUsable("unknown optional header");
    final int countField = magic == MAGIC_PE32 ? 92 : 108;
    if (optionalSize < countField + 4) throw notUsable("the optional header is cut short");
    directories = optionalHeader + countField + 4;
    directoryCount = readU32(data, optionalHeader + countField);
    if (directoryCount > (optionalSize - countField - 4) / 8) {
      throw notUsable("the data directory exceeds the optional header");
    }

    sizeOfHeaders = optionalU32(SIZE_OF_HEADERS);
    fileAlignment = optionalU32(FILE_ALIGNMENT);
    sectionAlignment = optionalU32(SECTION_ALIGNMENT);
    if (sizeOfHeaders > size) throw notUsable("SizeOfHeaders exceeds the file");
    if (!isPowerOfTwo(fileAlignment) || fileAlignment < 512 || fileAlignment > 65536 ||
        !isPowerOfTwo(sectionAlignment) || sectionAlignment < fileAlignment) {
      throw notUsable("bad alignment");
    }
    sectionTable = optionalHeader + optionalSize;
    readSections();
  }

  private static boolean isPeSignature(byte[] data, int at) {
    return data[at] == 'P' && data[at + 1] == 'E' && data[at + 2] == 0 && data[at + 3] == 0;
  }

  private PackError notUsable(String why) {
    return new PackError(name + " is not a usable Windows program image: " + why);
  }

  private void readSections() {
    final int count = readU16(bytes, fileHeader + 2);
    if (sectionTable + (long) count * SECTION_HEADER_SIZE > sizeOfHeaders) {
      throw notUsable("the section table exceeds the headers");
    }
    sections.clear();
    for (int i = 0; i < count; i++) {
      final int h = sectionTable + i * SECTION_HEADER_SIZE;
      final Section s = new Section(h, readU32(bytes, h + 8), readU32(bytes, h + 12), readU32(bytes, h + 16),
          readU32(bytes, h + 20));
      if (s.rawSize != 0 && s.rawOffset + s.rawSize > bytes.length) {
        throw notUsable("a section's data lies outside the file");
      }
      sections.add(s);
    }
  }

  private long optionalU32(int offset) {
    return readU32(bytes, optionalHeader + offset);
  }

  private void writeOptionalU32(int offset, long value) {
    writeU32(bytes, optionalHeader + offset, value);
  }

  private int directoryEntry(int index) {
    if (!hasDirectoryEntry(index)) throw new PackError(name + " has no data directory entry " + index);
    return directories + index * 8;
  }

  private boolean hasDirectoryEntry(int index) {
    return index >= 0 && index < directoryCount;
  }

  /** Where data directory entry index points in the loaded image; 0 when the image has no such data. */
  public long directoryAddress(int index) {
    return hasDirectoryEntry(index) ? readU32(bytes, directoryEntry(index)) : 0;
  }

  /** The size of the data directory entry index points at; 0 when the image has no such data. */
  public long directorySize(int index) {
    return hasDirectoryEntry(index) ? readU32(bytes, directoryEntry(index) + 4) : 0;
  }

  /**
   * The offset in bytes() of the size bytes at address in the loaded image,
   * all taken from the file data of one section; throws PackError when they
   * are not.
   */
  public int at(long address, long size) {
    for (Section s : sections) {
      final long offset = address - s.virtualAddress;
      if (address >= s.virtualAddress && offset + size <= s.rawSize) return (int) (s.rawOffset + offset);
    }
    throw new PackError(name + ": data at address 0x" + Long.toHexString(address).toUpperCase()
        + " lies outside the sections' file data");
  }

  /** The machine type the image is built for (0x14C for x86, 0x8664 for x64). */
  public int machine() {
    return readU16(bytes, fileHeader);
  }

  /** The address the next appended section gets. */
  public long nextSectionAddress() {
    long end = sizeOfHeaders;
    for (Section s : sections) end = Math.max(end, s.virtualAddress + Math.max(s.virtualSize, s.rawSize));
    end = alignUp(end, sectionAlignment);
    if (end > U32_MAX) throw new PackError(name + " has no address left for another section");
    return end;
  }

  /**
   * Appends a section of read-only initialized data, its file data right
   * behind the other sections' (a symbol table there moves behind it), points
   * data directory entry directory at it and renames a section of the same
   * name that the entry pointed into before (it keeps its bytes, now unused).
   * Keeps SizeOfImage, SizeOfInitializedData and the checksum (when the image
   * has one) true. Throws PackError when the headers have no room for another
   * section.
   */
  public void appendSection(String sectionName, byte[] contents, int directory) {
    // Signed images carry their signature behind the sections; adding to them would break it.
    if (directoryAddress(SECURITY_DIRECTORY) != 0) {
      throw new PackError(name + " is signed; resources can only be added before signing");
    }
    final int entry = directoryEntry(directory);
    final int header = sectionTable + sections.size() * SECTION_HEADER_SIZE;
    if (!isHeaderFree(header)) throw new PackError(name + " has no room in its headers for another section");

    final byte[] nameBytes = sectionName.getBytes(StandardCharsets.ISO_8859_1);
    final long previous = directoryAddress(directory);
    for (Section s : sections) {
      final boolean holdsPrevious =
          previous >= s.virtualAddress && previous - s.virtualAddress < Math.max(s.virtualSize, s.rawSize);
      if (holdsPrevious && nameBytes.length < 8 && isSectionNamed(s, nameBytes)) {
        // ".rsrc" becomes ".rsrc0": one section keeps the name, the one in use.
        bytes[s.header + nameBytes.length] = '0';
      }
    }

    // The new data goes right behind the sections' data, so that file offsets
    // stay below addresses as readers expect; what lay behind (the symbol
    // table of a MinGW image) moves behind it.
    long sectionsEnd = sizeOfHeaders;
    for (Section s : sections) {
      if (s.rawSize != 0) sectionsEnd = Math.max(sectionsEnd, s.rawOffset + s.rawSize);
    }
    final long address = nextSectionAddress();
    final long imageEnd = alignUp(address + contents.length, sectionAlignment);
    final long rawOffset = alignUp(sectionsEnd, fileAlignment);
    final long rawSize = alignUp(contents.length, fileAlignment);
    final long shift = rawOffset + rawSize - sectionsEnd;
    // A Java array ends below the format's 4 GiB.
    if (contents.length == 0 || imageEnd > U32_MAX || bytes.length + shift > Integer.MAX_VALUE) {
      throw new PackError(name + " cannot take a section of " + contents.length + " bytes");
    }
    final long debugSize = directorySize(DEBUG_DIRECTORY);
    final int debug = debugSize != 0 ? at(directoryAddress(DEBUG_DIRECTORY), debugSize) : 0;
    for (long i = 0; i + DEBUG_ENTRY_SIZE <= debugSize; i += DEBUG_ENTRY_SIZE) {
      if (readU32(bytes, debug + (int) i + 24) >= sectionsEnd) {
        throw new PackError(name + " has debug data behind its sections");
      }
    }

    System.arraycopy(nameBytes, 0, bytes, header, Math.min(nameBytes.length, 8));
    writeU32(bytes, header + 8, contents.length);
    writeU32(bytes, header + 12, address);
    writeU32(bytes, header + 16, rawSize);
    writeU32(bytes, header + 20, rawOffset);
    writeU32(bytes, header + 36, INITIALIZED_READ_ONLY_DATA);
    writeU16(bytes, fileHeader + 2, sections.size() + 1);
    final long symbolTable = readU32(bytes, fileHeader + 8);
    if (symbolTable >= sectionsEnd) writeU32(bytes, fileHeader + 8, symbolTable + shift);
    writeOptionalU32(SIZE_OF_IMAGE, imageEnd);
    writeOptionalU32(SIZE_OF_INITIALIZED_DATA, optionalU32(SIZE_OF_INITIALIZED_DATA) + rawSize);
    writeU32(bytes, entry, address);
    writeU32(bytes, entry + 4, contents.length);

    final byte[] extended = new byte[(int) (bytes.length + shift)];
    System.arraycopy(bytes, 0, extended, 0, (int) sectionsEnd);
    System.arraycopy(contents, 0, extended, (int) rawOffset, contents.length);
    System.arraycopy(bytes, (int) sectionsEnd, extended, (int) (sectionsEnd + shift), bytes.length - (int) sectionsEnd);
    bytes = extended;
    updateChecksum();
    readSections();
  }

  private boolean isHeaderFree(int header) {
    if (header + SECTION_HEADER_SIZE > sizeOfHeaders) return false;
    for (int i = header; i < header + SECTION_HEADER_SIZE; i++) {
      if (bytes[i] != 0) return false;
    }
    for (Section s : sections) {
      if (s.rawSize != 0 && s.rawOffset < header + SECTION_HEADER_SIZE) return false;
    }
    return true;
  }

  // True when the section's 8-byte name field holds exactly the given name, shorter than 8.
  private boolean isSectionNamed(Section s, byte[] nameBytes) {
    for (int i = 0; i < nameBytes.length; i++) {
      if (bytes[s.header + i] != nameBytes[i]) return false;
    }
    return bytes[s.header + nameBytes.length] == 0;
  }

  /**
   * Takes the image's signature off: clears its security directory and cuts
   * the certificate table from the end of the file. False when it has none.
   */
  public boolean removeSignature() {
    // The security directory holds a file offset, not an address.
    final long offset = directoryAddress(SECURITY_DIRECTORY);
    final long size = directorySize(SECURITY_DIRECTORY);
    if (offset == 0 && size == 0) return false;
    if (offset + size == bytes.length) bytes = Arrays.copyOf(bytes, (int) offset);
    final int entry = directoryEntry(SECURITY_DIRECTORY);
    writeU32(bytes, entry, 0);
    writeU32(bytes, entry + 4, 0);
    updateChecksum();
    return true;
  }

  private void updateChecksum() {
    if (optionalU32(CHECK_SUM) != 0) writeOptionalU32(CHECK_SUM, checksum(bytes, optionalHeader + CHECK_SUM));
  }

  /** A copy of the image as it stands. */
  public byte[] bytes() {
    return bytes.clone();
  }

  public String name() {
    return name;
  }

  /**
   * The checksum as the image header defines it: 16-bit sums with carries
   * folded over the whole file, the checksum field counted as 0, plus the
   * file's length.
   */
  public static long checksum(byte[] bytes, long checksumOffset) {
    long sum = 0;
    for (int i = 0; i < bytes.length; i += 2) {
      sum += byteAt(bytes, i, checksumOffset) | byteAt(bytes, i + 1, checksumOffset) << 8;
      sum = (sum & 0xFFFF) + (sum >>> 16);
    }
    sum = (sum & 0xFFFF) + (sum >>> 16);
    return (sum + bytes.length) & U32_MAX;
  }

  private static int byteAt(byte[] bytes, int i, long checksumOffset) {
    final boolean inField = i >= checksumOffset && i - checksumOffset < 4;
    return i < bytes.length && !inField ? bytes[i] & 0xFF : 0;
  }

  private static boolean isPowerOfTwo(long v) {
    return v != 0 && (v & (v - 1)) == 0;
  }

  private static long alignUp(long v, long alignment) {
    return (v + alignment - 1) / alignment * alignment;
  }
}
