// Every failure is Maven's, with the message that says why.
def log = new File(basedir, 'build.log').text
[
  'neither ', 'holds com/example/fail/Missing.class; the main class must come from the class path',
  "--min-java needs a version of the form MAJOR[.MINOR], such as 17 or 1.6, not 'eleven'",
  'pom.xml is not an icon file: no icon header',
  'unknown target macos-arm64: linux-x86_64, linux-aarch64, windows-x86 or windows-x64',
  'com.example:absent:jar:1.0',
].each { assert log.contains(it) : "build.log lacks: $it" }
assert !log.contains('qov-pack: ') : 'messages keep the packager\'s prefix'
assert log.count('BUILD FAILURE') == 5
