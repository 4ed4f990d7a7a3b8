package com.morvelan.qov;

import java.nio.file.ReadOnlyFileSystemException;
import java.nio.file.attribute.BasicFileAttributeView;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.FileTime;
import java.util.HashMap;
import java.util.Map;

/**
 * What a jar nested in the executable is as a file: a regular file of the
 * jar's size, whose times are its entry's time; also its own (read-only)
 * attribute view.
 */
@SuppressWarnings({"rawtypes", "unchecked"})  // the class file carries no generic signatures
final class NestedArchiveAttributes implements BasicFileAttributes, BasicFileAttributeView {
  private final long size;
  private final FileTime time;

  NestedArchiveAttributes(String archives, long location) {
    size = ToluvanClassLoader.size(location);
    time = FileTime.fromMillis(NestedJarFile.entryAt(archives, location).getTime());
  }

  public String name() {
    return "basic";
  }

  public BasicFileAttributes readAttributes() {
    return this;
  }

  public void setTimes(FileTime lastModifiedTime, FileTime lastAccessTime, FileTime createTime) {
    throw new ReadOnlyFileSystemException();
  }

  /** The attributes asked for ("basic:size,lastModifiedTime", "*"), by name. */
  Map asMap(String names) {
    String list = names.startsWith("basic:") ? names.substring(6) : names;
    Map all = new HashMap();
    all.put("size", Long.valueOf(size));
    all.put("lastModifiedTime", time);
    all.put("lastAccessTime", time);
    all.put("creationTime", time);
    all.put("isRegularFile", Boolean.TRUE);
    all.put("isDirectory", Boolean.FALSE);
    all.put("isSymbolicLink", Boolean.FALSE);
    all.put("isOther", Boolean.FALSE);
    all.put("fileKey", null);
    if (list.equals("*")) {
      return all;
    }
    Map asked = new HashMap();
    String[] wanted = list.split(",");
    for (int i = 0; i < wanted.length; i++) {
      if (!all.containsKey(wanted[i])) {
        throw new IllegalArgumentException("no attribute " + wanted[i]);
      }
      asked.put(wanted[i], all.get(wanted[i]));
    }
    return asked;
  }

  public FileTime lastModifiedTime() {
    return time;
  }

  public FileTime lastAccessTime() {
    return time;
  }

  public FileTime creationTime() {
    return time;
  }

  public boolean isRegularFile() {
    return true;
  }

  public boolean isDirectory() {
    return false;
  }

  public boolean isSymbolicLink() {
    return false;
  }

  public boolean isOther() {
    return false;
  }

  public long size() {
    return size;
  }

  public Object fileKey() {
    return null;
  }
}
