package com.morvelan.qov.pack;

import java.nio.charset.StandardCharsets;
import java.util.List;
import java.util.Map;
import java.util.SortedMap;
import java.util.TreeMap;

/**
 * Adds an icon, version details and the application manifest to a Windows
 * launcher image as resources, keeping those it carries (the message string
 * tables) byte for byte.
 */
public final class ResourceWriter {
  private ResourceWriter() {}

  /**
   * The image with the icon's images (none: no icon), the version texts
   * (none: no version resource) and the manifest (stored as UTF-8) added; the
   * manifest takes the place of any the image carries. The new resource
   * directory goes into a section appended to the image; nothing in front of
   * it moves. Throws PackError, naming the image by name, when it is no PE
   * image, its resources are damaged or its headers have no room left.
   */
  public static byte[] addResources(byte[] image, String name, List<IconFile.IconImage> icon,
      List<Map.Entry<String, String>> versionTexts, String manifest) {
    final PeImage pe = new PeImage(image, name);
    final ResourceTree tree = ResourceTree.read(pe);
    if (!icon.isEmpty()) {
      // One group, numbered 1, naming the images 1 to n: the icon a program shows.
      final int firstImage = 1;
      final SortedMap<ResourceTree.Key, SortedMap<ResourceTree.Key, ResourceTree.Data>> images = new TreeMap<>();
      for (int i = 0; i < icon.size(); i++) {
        images.put(ResourceTree.id(firstImage + i), language(ResourceTree.LANGUAGE_NEUTRAL, icon.get(i).data));
      }
      tree.replaceType(ResourceTree.ICON, images);
      tree.replaceType(ResourceTree.GROUP_ICON,
          only(language(ResourceTree.LANGUAGE_NEUTRAL, IconFile.iconGroup(icon, firstImage))));
    }
    if (!versionTexts.isEmpty()) {
      tree.replaceType(ResourceTree.VERSION,
          only(language(ResourceTree.ENGLISH_US, VersionResource.versionResource(versionTexts))));
    }
    // Number 1 is the manifest the loader reads when it creates the process.
    tree.replaceType(ResourceTree.MANIFEST,
        only(language(ResourceTree.ENGLISH_US, manifest.getBytes(StandardCharsets.UTF_8))));
    pe.appendSection(".rsrc", tree.layOut(pe.nextSectionAddress()), PeImage.RESOURCE_DIRECTORY);
    return pe.bytes();
  }

  // The bytes in one language.
  private static SortedMap<ResourceTree.Key, ResourceTree.Data> language(long language, byte[] bytes) {
    final SortedMap<ResourceTree.Key, ResourceTree.Data> languages = new TreeMap<>();
    languages.put(ResourceTree.id(language), new ResourceTree.Data(bytes, 0));
    return languages;
  }

  // The languages as the one resource of their type, numbered 1.
  private static SortedMap<ResourceTree.Key, SortedMap<ResourceTree.Key, ResourceTree.Data>> only(
      SortedMap<ResourceTree.Key, ResourceTree.Data> languages) {
    final SortedMap<ResourceTree.Key, SortedMap<ResourceTree.Key, ResourceTree.Data>> names = new TreeMap<>();
    names.put(ResourceTree.id(1), languages);
    return names;
  }
}
