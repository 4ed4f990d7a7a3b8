package com.morvelan.qov.pack;

import static com.morvelan.qov.pack.LittleEndian.readU16;
import static com.morvelan.qov.pack.LittleEndian.readU32;
import static com.morvelan.qov.pack.LittleEndian.writeU16;
import static com.morvelan.qov.pack.LittleEndian.writeU32;

import java.util.AbstractMap.SimpleImmutableEntry;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.SortedMap;
import java.util.TreeMap;

/**
 * The resources of a program image: a directory of three levels, type, name
 * and language, each keyed by a number or a name, leading to blocks of data.
 * Read from an image, changed, and laid out anew for a section of its own.
 * The names of a type map to their languages, which map to the data.
 */
public final class ResourceTree {
  /** A number or a name that keys an entry of the directory. */
  public static final class Key implements Comparable<Key> {
    public final boolean named;
    public final String name;  // UTF-16 units, as the directory stores them
    public final long id;

    private Key(boolean named, String name, long id) {
      this.named = named;
      this.name = name;
      this.id = id;
    }

    public static Key name(String name) {
      return new Key(true, name, 0);
    }

    /**
     * Named entries come first, ordered by their UTF-16 units, then the
     * numbered ones in ascending order: the order the loader searches in.
     */
    @Override
    public int compareTo(Key other) {
      if (named != other.named) return named ? -1 : 1;
      return named ? name.compareTo(other.name) : Long.compare(id, other.id);
    }

    @Override
    public boolean equals(Object other) {
      return other instanceof Key && compareTo((Key) other) == 0;
    }

    @Override
    public int hashCode() {
      return named ? name.hashCode() : Long.hashCode(id);
    }
  }

  /** A block of data, and the code page its texts are in (usually 0). */
  public static final class Data {
    public final byte[] bytes;
    public final long codePage;

    public Data(byte[] bytes, long codePage) {
      this.bytes = bytes;
      this.codePage = codePage;
    }
  }

  // Well-known types and languages.
  public static final long ICON = 3;
  public static final long GROUP_ICON = 14;
  public static final long VERSION = 16;
  public static final long MANIFEST = 24;
  public static final long LANGUAGE_NEUTRAL = 0;
  public static final long ENGLISH_US = 1033;

  private static final long HIGH_BIT = 0x80000000L;  // a name (in the key) or a table (in the offset)
  private static final int TABLE_SIZE = 16;
  private static final int ENTRY_SIZE = 8;
  private static final int DATA_ENTRY_SIZE = 16;

  private final SortedMap<Key, SortedMap<Key, SortedMap<Key, Data>>> types = new TreeMap<>();

  public static Key id(long value) {
    return new Key(false, null, value);
  }

  /**
   * The image's resources, copied out of it; an image without any gives an
   * empty tree. Throws PackError when the directory is damaged: an offset
   * outside it, a table reached twice, a level that is not where it belongs.
   */
  public static ResourceTree read(PeImage image) {
    final ResourceTree tree = new ResourceTree();
    final long address = image.directoryAddress(PeImage.RESOURCE_DIRECTORY);
    if (address == 0) return tree;
    final long size = image.directorySize(PeImage.RESOURCE_DIRECTORY);
    final DirectoryReader reader = new DirectoryReader(image, image.at(address, size), size);
    for (Map.Entry<Key, Long> type : reader.table(0)) {
      final SortedMap<Key, SortedMap<Key, Data>> names = new TreeMap<>();
      for (Map.Entry<Key, Long> name : reader.table(reader.tableOffset(type.getValue()))) {
        final SortedMap<Key, Data> languages = new TreeMap<>();
        for (Map.Entry<Key, Long> language : reader.table(reader.tableOffset(name.getValue()))) {
          reader.insertOnce(languages, language.getKey(), reader.data(reader.dataOffset(language.getValue())));
        }
        reader.insertOnce(names, name.getKey(), languages);
      }
      reader.insertOnce(tree.types, type.getKey(), names);
    }
    return tree;
  }

  /** Every resource of type becomes the given ones: names, each with its languages. */
  public void replaceType(long type, SortedMap<Key, SortedMap<Key, Data>> names) {
    types.put(id(type), names);
  }

  /** The types, each with its names, each with its languages. */
  public SortedMap<Key, SortedMap<Key, SortedMap<Key, Data>>> types() {
    return Collections.unmodifiableSortedMap(types);
  }

  /**
   * The directory as it is laid out for loading at address: all tables
   * (root, types, names), the data entries, the names' texts, then each
   * block of data on an 8-byte boundary.
   */
  public byte[] layOut(long address) {
    // Where everything goes: tables first, breadth first, then data entries.
    int tables = tableSize(types.size());
    int dataEntries = 0;
    int textsSize = textSize(types.keySet());
    int dataSize = 0;
    for (SortedMap<Key, SortedMap<Key, Data>> names : types.values()) {
      tables += tableSize(names.size());
      textsSize += textSize(names.keySet());
      for (SortedMap<Key, Data> languages : names.values()) {
        tables += tableSize(languages.size());
        dataEntries += languages.size();
        textsSize += textSize(languages.keySet());
        for (Data data : languages.values()) dataSize += align8(data.bytes.length);
      }
    }
    final int texts = tables + dataEntries * DATA_ENTRY_SIZE;
    final Layout out = new Layout(align8(texts + textsSize), dataSize, tables, texts);

    // Tables of one level are written before those of the next, each entry
    // pointing at the table its child gets.
    int rootEntry = out.putTable(types);
    final List<Map.Entry<Integer, SortedMap<Key, SortedMap<Key, Data>>>> typeTables = new ArrayList<>();
    for (Map.Entry<Key, SortedMap<Key, SortedMap<Key, Data>>> type : types.entrySet()) {
      writeU32(out.bytes, rootEntry, out.putText(type.getKey()));
      typeTables.add(new SimpleImmutableEntry<>(rootEntry + 4, type.getValue()));
      rootEntry += ENTRY_SIZE;
    }
    final List<Map.Entry<Integer, SortedMap<Key, Data>>> nameTables = new ArrayList<>();
    for (Map.Entry<Integer, SortedMap<Key, SortedMap<Key, Data>>> typeTable : typeTables) {
      writeU32(out.bytes, typeTable.getKey(), out.nextTable | HIGH_BIT);
      int entry = out.putTable(typeTable.getValue());
      for (Map.Entry<Key, SortedMap<Key, Data>> name : typeTable.getValue().entrySet()) {
        writeU32(out.bytes, entry, out.putText(name.getKey()));
        nameTables.add(new SimpleImmutableEntry<>(entry + 4, name.getValue()));
        entry += ENTRY_SIZE;
      }
    }
    for (Map.Entry<Integer, SortedMap<Key, Data>> nameTable : nameTables) {
      writeU32(out.bytes, nameTable.getKey(), out.nextTable | HIGH_BIT);
      int entry = out.putTable(nameTable.getValue());
      for (Map.Entry<Key, Data> language : nameTable.getValue().entrySet()) {
        writeU32(out.bytes, entry, out.putText(language.getKey()));
        writeU32(out.bytes, entry + 4, out.nextDataEntry);
        out.putData(language.getValue(), address);
        entry += ENTRY_SIZE;
      }
    }
    return out.bytes;
  }

  private static int tableSize(int entries) {
    return TABLE_SIZE + entries * ENTRY_SIZE;
  }

  private static int align8(int v) {
    return (v + 7) & ~7;
  }

  private static int textSize(Set<Key> keys) {
    int size = 0;
    for (Key k : keys) size += k.named ? 2 + 2 * k.name.length() : 0;
    return size;
  }

  // The directory being laid out, and where its next table, data entry, name
  // text and block of data go.
  private static final class Layout {
    final byte[] bytes;
    int nextTable = 0;
    int nextDataEntry;
    int nextText;
    int nextData;

    Layout(int headerSize, int dataSize, int dataEntriesAt, int textsAt) {
      bytes = new byte[headerSize + dataSize];
      nextDataEntry = dataEntriesAt;
      nextText = textsAt;
      nextData = headerSize;
    }

    // The key's field in a table entry: its number, or where its name goes.
    long putText(Key k) {
      if (!k.named) return k.id;
      final int at = nextText;
      writeU16(bytes, at, k.name.length());
      for (int i = 0; i < k.name.length(); i++) writeU16(bytes, at + 2 + 2 * i, k.name.charAt(i));
      nextText += 2 + 2 * k.name.length();
      return at | HIGH_BIT;
    }

    // Starts a table of the map's entries (named ones first, as the map
    // orders them); returns where its entries go.
    int putTable(SortedMap<Key, ?> map) {
      final int at = nextTable;
      int named = 0;
      for (Key k : map.keySet()) named += k.named ? 1 : 0;
      writeU16(bytes, at + 12, named);
      writeU16(bytes, at + 14, map.size() - named);
      nextTable += tableSize(map.size());
      return at + TABLE_SIZE;
    }

    void putData(Data data, long address) {
      System.arraycopy(data.bytes, 0, bytes, nextData, data.bytes.length);
      writeU32(bytes, nextDataEntry, address + nextData);
      writeU32(bytes, nextDataEntry + 4, data.bytes.length);
      writeU32(bytes, nextDataEntry + 8, data.codePage);
      nextDataEntry += DATA_ENTRY_SIZE;
      nextData += align8(data.bytes.length);
    }
  }

  // Walks a directory of size bytes, each table and data entry at most once,
  // so that its work is bounded by its size whatever its offsets say.
  private static final class DirectoryReader {
    private final PeImage image;
    private final byte[] file;
    private final int directory;
    private final long size;
    private final Set<Long> visited = new HashSet<>();

    DirectoryReader(PeImage image, int directory, long size) {
      this.image = image;
      this.file = image.bytes();
      this.directory = directory;
      this.size = size;
    }

    // The entries of the table at offset, each as (key, offset field).
    List<Map.Entry<Key, Long>> table(long offset) {
      final int t = bytes(offset, TABLE_SIZE);
      final int count = readU16(file, t + 12) + readU16(file, t + 14);
      int e = bytes(offset + TABLE_SIZE, (long) count * ENTRY_SIZE);
      final List<Map.Entry<Key, Long>> entries = new ArrayList<>();
      for (int i = 0; i < count; i++, e += ENTRY_SIZE) {
        entries.add(new SimpleImmutableEntry<>(key(readU32(file, e)), readU32(file, e + 4)));
      }
      return entries;
    }

    Data data(long offset) {
      final int d = bytes(offset, DATA_ENTRY_SIZE);
      final long blockSize = readU32(file, d + 4);
      final int block = blockSize != 0 ? image.at(readU32(file, d), blockSize) : d;
      return new Data(Arrays.copyOfRange(file, block, block + (int) blockSize), readU32(file, d + 8));
    }

    long tableOffset(long field) {
      if ((field & HIGH_BIT) == 0) throw fail("a data entry where a table belongs");
      return field & ~HIGH_BIT;
    }

    long dataOffset(long field) {
      if ((field & HIGH_BIT) != 0) throw fail("a table where a data entry belongs");
      return field;
    }

    <V> void insertOnce(Map<Key, V> map, Key key, V value) {
      if (map.putIfAbsent(key, value) != null) throw fail("an entry given twice");
    }

    private PackError fail(String why) {
      return new PackError(image.name() + " has a damaged resource directory: " + why);
    }

    // The file offset of the size bytes at offset in the directory.
    private int bytes(long offset, long size) {
      if (offset + size > this.size) throw fail("an offset beyond its end");
      if (!visited.add(offset)) throw fail("a table or entry reached twice");
      return directory + (int) offset;
    }

    private Key key(long field) {
      if ((field & HIGH_BIT) == 0) return id(field);
      final long offset = field & ~HIGH_BIT;
      if (offset + 2 > size) throw fail("a name beyond its end");
      final int at = directory + (int) offset;
      final int length = readU16(file, at);
      if (offset + 2 + 2L * length > size) throw fail("a name beyond its end");
      final char[] name = new char[length];
      for (int i = 0; i < length; i++) name[i] = (char) readU16(file, at + 2 + 2 * i);
      return Key.name(new String(name));
    }
  }
}
