#!/usr/bin/env python3
"""The installed packager: cmake --install of the Linux build and of this
Windows build into one folder, the folder moved elsewhere, then packages for
every target made from there by qov-pack and by java -jar lib/qov-pack.jar,
each finding its launchers beside itself. The two give the same bytes; the
Linux package runs with the installed JDK. qov-pack.exe is a Windows package
of the same jar: it runs under Wine up to a stand-in runtime (this machine
has no Windows Java). The release archive made by CPack holds the same
files. The other targets' build trees must be built first (status 77,
skipped, when they are not).
Usage: test_installed_packager.py CMAKE JAVA BUILDS THIS_BUILD RECORDING_RUNTIME APP_JAR LIB_JAR [RUNNER...]"""
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'launcher'))
from launcher_fixtures import MESSAGES, LaunchAssertions, environment, files_under, run, \
    wine_path as native  # noqa: E402
from windows_image import archive_start, bitmap, check_layout, ico, png  # noqa: E402

CMAKE, JAVA, BUILDS, THIS_BUILD, RECORDING_RUNTIME, APP_JAR, LIB_JAR = sys.argv[1:8]
RUNNER = sys.argv[8:]
BUILDS = Path(BUILDS)
INSTALLED = ['bin/qov-pack', 'bin/qov-pack.exe', 'lib/qov-pack.jar', 'share/qov/launchers/linux-x86_64/qov',
             'share/qov/launchers/windows-x64/qov.exe', 'share/qov/launchers/windows-x64/qovw.exe',
             'share/qov/launchers/windows-x86/qov.exe', 'share/qov/launchers/windows-x86/qovw.exe']


class InstalledPackager(LaunchAssertions, unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix='qov-installed-test-'))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_packages_for_every_target_from_a_moved_installation(self):
        stage = self.dir / 'stage'
        for build in (BUILDS / 'linux-x86_64', THIS_BUILD):
            subprocess.run([CMAKE, '--install', build, '--prefix', stage], check=True, capture_output=True)
        self.assertEqual(sorted(files_under(stage)), INSTALLED)
        prefix = self.dir / 'elsewhere' / 'qov'
        prefix.parent.mkdir()
        stage.rename(prefix)
        launchers = prefix / 'share' / 'qov' / 'launchers'

        icon = self.dir / 'app.ico'
        icon.write_bytes(ico([(16, bitmap(16)), (256, png(256))]))
        details = ['--version-info', 'ProductName=Grüße', '--version-info', 'FileVersion=1.2.3']
        # (target, options, launcher image, resources added: the manifest, and the icon with --icon)
        cases = [('linux-x86_64', [], 'linux-x86_64/qov', False),
                 ('windows-x86', ['--icon', icon, *details], 'windows-x86/qov.exe', True),
                 ('windows-x86', ['--gui', '--utf8-code-page'], 'windows-x86/qovw.exe', True),
                 ('windows-x64', ['--icon', icon, *details, '--execution-level', 'highestAvailable'],
                  'windows-x64/qov.exe', True),
                 ('windows-x64', ['--gui', '--icon', icon], 'windows-x64/qovw.exe', True)]
        for target, options, launcher, resources in cases:
            with self.subTest(target=target, options=options):
                common = ['--main-jar', APP_JAR, '--lib', LIB_JAR, '--main-class', 'com.example.hello.Main',
                          '--target', target, *options]
                made = self.dir / 'linux-made'
                result = run(prefix / 'bin' / 'qov-pack', *common, '-o', made)
                self.assertEqual((result.returncode, result.stderr), (0, b''))
                data = made.read_bytes()
                image = data[:archive_start(data)]
                if resources:
                    check_layout(self, image)
                    listing = subprocess.run(['wrestool', '-l', made], capture_output=True, text=True, check=True)
                    self.assertIn('--type=24 --name=1', listing.stdout)
                    self.assertEqual('--type=14 --name=1' in listing.stdout, icon in options)
                else:
                    self.assertEqual(image, (launchers / launcher).read_bytes())

                jar_made = self.dir / 'jar-made'
                result = run(JAVA, '-jar', prefix / 'lib' / 'qov-pack.jar', *common, '-o', jar_made)
                self.assertEqual((result.returncode, result.stderr), (0, b''))
                self.assertEqual(jar_made.read_bytes(), data, 'the jar gives the same bytes')
                if target == 'linux-x86_64':
                    result = run(made, 'one argument')
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertIn(b'argument 0: one argument', result.stdout)

    def test_the_windows_packager_is_a_package_of_the_jar(self):
        stage = self.dir / 'stage'
        subprocess.run([CMAKE, '--install', THIS_BUILD, '--prefix', stage], check=True, capture_output=True)
        packager = stage / 'bin' / 'qov-pack.exe'
        listing = run(BUILDS / 'linux-x86_64' / 'packager' / 'qov-pack', '--list', packager).stdout.decode()
        self.assertIn('  mainclass com.morvelan.qov.pack.QovPack\n', listing)
        self.assertRegex(listing, r' qov-pack\.jar\n')
        home = self.dir / 'jdk'
        (home / 'bin' / 'server').mkdir(parents=True)
        shutil.copy(RECORDING_RUNTIME, home / 'bin' / 'server' / 'jvm.dll')
        log = self.dir / 'options.txt'
        result = run(packager, '--version', runner=RUNNER,
                     env=environment(JAVA_HOME=native(home), QOV_FAKE_RUNTIME_LOG=native(log)))
        self.assertMessage(result, 4, MESSAGES[4])
        self.assertIn(f'option -Djava.class.path={native(packager)}', log.read_text().splitlines())

    def test_release_archive(self):
        linux = BUILDS / 'linux-x86_64'
        cpack = Path(CMAKE).with_name('cpack')
        subprocess.run([cpack, '--config', linux / 'CPackConfig.cmake', '-B', self.dir], check=True,
                       capture_output=True, cwd=self.dir)
        [archive] = self.dir.glob('qov-*-linux-x86_64.tar.gz')
        with tarfile.open(archive) as tar:
            names = sorted('/'.join(m.name.split('/')[1:]) for m in tar.getmembers() if m.isfile())
        self.assertEqual(names, sorted(n for n in INSTALLED if not n.endswith('qov-pack.exe')))


if __name__ == '__main__':
    missing = [t for t in ('linux-x86_64/packager/qov-pack', 'windows-x86/launcher/qovw.exe') if not (BUILDS / t).exists()]
    if missing:
        print(f'skipped: build {", ".join(str(BUILDS / m) for m in missing)} first (its preset)')
        sys.exit(77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
