// The natives of the Java support class loader, bound to the class by the
// launcher rather than looked up by name among the executable's exports.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "archive/archive_manager.h"

namespace qov {

// A library jar of the package that the application sees as a file of its
// own, unpacked beside it: its name in the package ("libs/jython.jar") and
// the file's path. Its entries are still read from the package.
struct JarFile {
  std::string archive;
  std::string path;
};

// The package the natives serve classes and resources from, opened: the
// launcher's, handed over before the runtime starts, alive as long as the
// process (an application's daemon thread may call in until it ends); and
// the jars of it that files stand for.
void serveFrom(CArchiveManager& package, std::vector<JarFile> files);

// Binds the support loader's natives to loaderClass. False, with the
// runtime's error pending, when the class does not declare them as bound.
[[nodiscard]] bool bindLoaderNatives(JNIEnv* env, jclass loaderClass);

}  // namespace qov
