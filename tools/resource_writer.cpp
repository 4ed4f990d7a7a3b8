/*
 * Reads the image's resource tree and replaces the icon, group-icon, version and manifest types
 * with new ones. It then lays the tree out for the address of a new section and appends that
 * section as the resource directory. Every type it does not replace keeps the data read from the
 * image.
 */
#include "tools/resource_writer.h"

#include "tools/pe_image.h"
#include "tools/resource_tree.h"
#include "tools/version_resource.h"

namespace qov {

std::vector<uint8_t> addResources(const uint8_t* image, size_t size, const std::string& name,
                                  const std::vector<CIconImage>& icon,
                                  const std::vector<std::pair<std::string, std::string>>& versionTexts,
                                  const std::string& manifest) {
  using Tree = CResourceTree;
  CPeImage pe(image, size, name);
  Tree tree = Tree::read(pe);
  if (!icon.empty()) {
    // One group, numbered 1, naming the images 1 to n: the icon a program shows.
    constexpr uint16_t kFirstImage = 1;
    Tree::Names images;
    for (size_t i = 0; i < icon.size(); ++i) {
      // The images are numbered from 1 in icon order, language-neutral; the group built with
      // kFirstImage refers to them by these same numbers.
      images[Tree::id(uint32_t(kFirstImage + i))][Tree::id(Tree::kLanguageNeutral)].bytes = icon[i].data;
    }
    tree.replaceType(Tree::kIcon, std::move(images));
    Tree::Names group;
    group[Tree::id(1)][Tree::id(Tree::kLanguageNeutral)].bytes = iconGroup(icon, kFirstImage);
    tree.replaceType(Tree::kGroupIcon, std::move(group));
  }
  if (!versionTexts.empty()) {
    Tree::Names version;
    version[Tree::id(1)][Tree::id(Tree::kEnglishUs)].bytes = versionResource(versionTexts);
    tree.replaceType(Tree::kVersion, std::move(version));
  }
  // Number 1 is the manifest the loader reads when it creates the process.
  Tree::Names manifests;
  // This runs with no condition, so the manifest type is replaced even when manifest is empty.
  manifests[Tree::id(1)][Tree::id(Tree::kEnglishUs)].bytes.assign(manifest.begin(), manifest.end());
  tree.replaceType(Tree::kManifest, std::move(manifests));
  // The layout uses nextSectionAddress, so the data entries' addresses are computed for the
  // address the appended section gets.
  pe.appendSection(".rsrc", tree.layOut(pe.nextSectionAddress()), CPeImage::kResourceDirectory);
  return pe.bytes();
}

}  // namespace qov
