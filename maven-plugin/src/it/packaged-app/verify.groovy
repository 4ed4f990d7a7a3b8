// The Linux packages run as java -cp runs over Maven's class path, the ARM
// one under qemu's user-mode emulator against the ARM runtime's java -cp; the
// Windows packages hold the same jars and configuration, and the x64 one
// runs under Wine up to a stand-in runtime; all four are installed as the
// project's artifacts. A second build packaged for one Windows target alone.
def app = new File(basedir, 'app/target')
def javaHome = System.getProperty('java.home')
def java = "$javaHome/bin/java"

def run(List command, Map env = [:]) {
  def builder = new ProcessBuilder(command.collect { it.toString() }).redirectErrorStream(true)
  builder.environment().putAll(env)
  def process = builder.start()
  def output = process.inputStream.text
  [output, process.waitFor()]
}

def repo = localRepositoryPath
def classpath = [
  new File(app, 'app-1.0.jar'),
  new File(basedir, 'util-b/target/util-1.0.jar'),
  new File(basedir, 'util-a/target/util-1.0.jar'),
  new File(repo, 'org/apache/commons/commons-lang3/3.17.0/commons-lang3-3.17.0.jar'),
].join(File.pathSeparator)
def expected = run([java, '-Xmx64m', '-Dapp.mode=packaged', '-cp', classpath, 'com.example.app.Main', 'one', 'two'])
assert expected[1] == 2
assert expected[0].contains('util of group b') && expected[0].contains('shared, from the application')
def packaged = run([new File(app, 'app-1.0-x86_64'), 'one', 'two'], [JAVA_HOME: javaHome])
assert packaged == expected

// qemu's -L is an overlay: the ARM launcher finds the root's runtime through
// JAVA_HOME, and passes over the host's x86-64 one on PATH.
def armHome = new File(arm64Root, 'usr/lib/jvm').listFiles().find { it.name ==~ /java-\d+-openjdk-arm64/ }
def qemu = ['qemu-aarch64-static', '-L', arm64Root]
def armExpected = run(qemu + ["$armHome/bin/java", '-Xmx64m', '-Dapp.mode=packaged', '-cp', classpath,
                              'com.example.app.Main', 'one', 'two'])
assert armExpected == expected
assert run(qemu + [new File(app, 'app-1.0-aarch64'), 'one', 'two'], [JAVA_HOME: armHome.path]) == armExpected

def packager = new File(repo, 'com/morvelan/qov/qov-packager/0.1.0/qov-packager-0.1.0.jar')
['app-1.0-x86.exe', 'app-1.0-x64.exe', 'app-1.0.exe'].each { name ->
  def exe = new File(app, name)
  def (listing, status) = run([java, '-jar', packager, '--list', exe])
  assert status == 0 : listing
  ['mainclass com.example.app.Main', 'minjava 8', 'option -Xmx64m', 'property app.mode=packaged',
   'app-1.0.jar', 'libs/com.example.b-util-1.0.jar', 'libs/com.example.a-util-1.0.jar',
   'libs/commons-lang3-3.17.0.jar'].each {
    assert listing.contains(it) : "$exe lacks $it:\n$listing"
  }
  // The version details the POM gives, as the version resource holds them (UTF-16LE).
  def image = new String(exe.bytes, 'UTF-16LE') + new String(exe.bytes, 1, exe.bytes.length - 1, 'UTF-16LE')
  ['Sample Application', 'Prints what it finds on its class path.', 'Example Org', name].each {
    assert image.contains(it) : "$exe has no version detail $it"
  }
}

// The x64 package under Wine starts the runtime it finds through JAVA_HOME
// with the package's class path and the POM's options: a stand-in runtime
// that records them (this machine has no Windows Java).
def windows = { File file -> 'Z:' + file.absolutePath.replace('/', '\\') }
def standIn = new File(basedir, 'stand-in-jdk')
new File(standIn, 'bin/server').mkdirs()
new File(standIn, 'bin/server/jvm.dll').bytes = new File(recordingRuntime).bytes
def recorded = new File(basedir, 'stand-in-options.txt')
def x64 = new File(app, 'app-1.0-x64.exe')
def (wineOutput, wineStatus) = run([wineRunner, winePrefix, x64, 'one'],
                                   [JAVA_HOME: windows(standIn), QOV_FAKE_RUNTIME_LOG: windows(recorded)])
assert wineStatus != 0 && recorded.isFile() : wineOutput
["option -Djava.class.path=${windows(x64)}", 'option -Xmx64m', 'option -Dapp.mode=packaged'].each {
  assert recorded.readLines().contains(it.toString()) : "the runtime was not given $it:\n$recorded.text"
}

def log = new File(basedir, 'build.log').text
['libs/com.example.b-util-1.0.jar: com.example.b:util:jar:1.0', 'libs/com.example.a-util-1.0.jar: com.example.a:util:jar:1.0',
 'libs/commons-lang3-3.17.0.jar: org.apache.commons:commons-lang3:jar:3.17.0'].each { assert log.contains(it) : it }

def installed = new File(repo, 'com/example/app/1.0')
def attached = ['linux-x86_64.bin': 'app-1.0-x86_64', 'linux-aarch64.bin': 'app-1.0-aarch64',
                'windows-x86.exe': 'app-1.0-x86.exe', 'windows-x64.exe': 'app-1.0-x64.exe']
for (artifact in attached) {
  assert log =~ /Installing \S+\/${artifact.value} to \S+\/app-1.0-${artifact.key}/
  assert new File(installed, "app-1.0-$artifact.key").bytes == new File(app, artifact.value).bytes : artifact.key
}
