#!/usr/bin/env python3
"""Splash screens on a virtual display (run inside xvfb-run), against `java`
with the same jar and options: the image the main jar's manifest names, the
one `qov-pack --splash` stores, a `-splash:` option, the file for a scaled
display; none once the application opens a window, when it runs headless,
or when the runtime has no splash-screen library. The application prints
what java.awt.SplashScreen tells it and waits while the display is read.
Usage: test_splash_screen.py QOV_PACK LAUNCHER JAVAC"""
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib
from pathlib import Path

from launcher_fixtures import APPS, compile_java, environment, files_under, qov_pack, write_jar

QOV_PACK, LAUNCHER, JAVAC = sys.argv[1:4]
JAVA = str(Path(JAVAC).with_name('java'))
MAGENTA, CYAN, YELLOW, GREEN = (255, 0, 255), (0, 255, 255), (255, 255, 0), (0, 255, 0)
work = main_jar = None


def png(width, height, colour):
    """A PNG image of one colour."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\0' + bytes(colour) * width for _ in range(height))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def setUpModule():
    global work, main_jar
    work = Path(tempfile.mkdtemp(prefix='qov-splash-test-'))
    classes = files_under(compile_java(JAVAC, APPS / 'splash', work / 'classes'))
    manifest = b'Manifest-Version: 1.0\r\nMain-Class: splash.Show\r\nSplashScreen-Image: images/splash.png\r\n\r\n'
    main_jar = write_jar(work / 'app.jar', {'META-INF/MANIFEST.MF': manifest, **classes,
                                            'images/splash.png': png(200, 120, MAGENTA)})
    (work / 'cyan.png').write_bytes(png(160, 100, CYAN))
    (work / 'elsewhere').mkdir()  # the current directory of every run


def tearDownModule():
    shutil.rmtree(work)


def runtime_without_splash_library(folder):
    """The installed JDK's library in a runtime home whose lib/ lacks libsplashscreen.so: links to every other file."""
    home = Path(JAVA).resolve().parents[1]
    runtime = folder / 'runtime'
    (runtime / 'lib').mkdir(parents=True)
    for entry in home.iterdir():
        if entry.name != 'lib':
            (runtime / entry.name).symlink_to(entry)
    for entry in (home / 'lib').iterdir():
        if entry.name != 'libsplashscreen.so':
            (runtime / 'lib' / entry.name).symlink_to(entry)
    return runtime / 'lib' / 'server' / 'libjvm.so'


def pixels_of(colour):
    """How many pixels of the whole display have colour."""
    shot = subprocess.run(['import', '-window', 'root', '-depth', '8', 'ppm:-'], capture_output=True, check=True).stdout
    data = shot.split(b'\n', 3)[3]  # after the magic, the size and the largest value
    return sum(1 for pixel in zip(data[0::3], data[1::3], data[2::3]) if pixel == colour)


class Run:
    """A started application, read up to its "waiting" line; ended by a line on its standard input."""

    def __init__(self, command, env):
        self.process = subprocess.Popen(list(map(str, command)), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=env, cwd=work / 'elsewhere')
        self.watchdog = threading.Timer(120, self.process.kill)
        self.watchdog.start()
        self.lines = []
        for line in self.process.stdout:
            if line == b'waiting\n':
                break
            self.lines.append(line.decode().rstrip('\n'))

    def end(self):
        _, stderr = self.process.communicate(b'\n')
        self.watchdog.cancel()
        return self.process.returncode, stderr.decode(errors='replace')


class SplashScreen(unittest.TestCase):
    def test_shown_as_java_shows_it(self):
        folder = work / 'packages'
        art = folder / 'art'  # below the executables' folder, where a configured relative path points
        art.mkdir(parents=True)
        (art / 'yellow.png').write_bytes(png(120, 80, YELLOW))
        (art / 'yellow@2x.png').write_bytes(png(240, 160, GREEN))
        no_library = runtime_without_splash_library(folder)
        yellow = f'file:{art}/yellow.png'

        def shown(url, size):
            return ['splash true', f'url {url}', f'size {size}']

        # (what, qov-pack options, application arguments, environment, lines the packaged application prints,
        #  java's arguments before the main jar (None: not compared) and its URL, the colour on the display and how
        #  many pixels of it, a trace line)
        cases = [
            ("the main jar's SplashScreen-Image", [], [], {},
             shown('jar:file:{exe}!/app.jar!/images/splash.png', '200x120'),
             [], f'jar:file:{main_jar}!/images/splash.png', MAGENTA, 200 * 120,
             'qov: splash screen app.jar!images/splash.png shown'),
            # The packager names a flat package's image in its configuration: no manifest is read at start.
            ("a flat package's SplashScreen-Image", ['--flat'], [], {},
             shown('jar:file:{exe}!/images/splash.png', '200x120'),
             [], f'jar:file:{main_jar}!/images/splash.png', MAGENTA, 200 * 120,
             'qov: splash screen images/splash.png from the splash key'),
            ('--splash before the manifest', ['--splash', work / 'cyan.png'], [], {},
             shown('jar:file:{exe}!/com/morvelan/qov/splash.png', '160x100'),
             [f'-splash:{work}/cyan.png'], f'file:{work}/cyan.png', CYAN, 160 * 100,
             'qov: splash screen com/morvelan/qov/splash.png shown'),
            ("-splash: before --splash, below the executable's folder",
             ['--splash', work / 'cyan.png', '--option', '-splash:art/yellow.png'], [], {}, shown(yellow, '120x80'),
             [f'-splash:{art}/yellow.png'], yellow, YELLOW, 120 * 80, f'qov: splash screen {art}/yellow.png shown'),
            ('the file for a display scaled by 2', ['--option', '-splash:art/yellow.png'], [], {'GDK_SCALE': '2'},
             shown(yellow, '120x80'), [f'-splash:{art}/yellow.png'], yellow, GREEN, 240 * 160,
             'qov: splash screen: the file for scale 2.00'),
            ('closed by the first window', [], ['window'], {},
             shown('jar:file:{exe}!/app.jar!/images/splash.png', '200x120'),
             [], f'jar:file:{main_jar}!/images/splash.png', MAGENTA, 0,
             'qov: splash screen app.jar!images/splash.png shown'),
            ('none when headless', ['--property', 'java.awt.headless=true'], [], {}, ['headless'],
             ['-Djava.awt.headless=true'], None, MAGENTA, 0, 'qov: splash screen: none, the application runs headless'),
            ('none without the library', ['--jvmdll', no_library], [], {}, ['splash false'], None, None, MAGENTA, 0,
             f'qov: splash screen: none, the runtime has no {no_library.parent.parent}/libsplashscreen.so'),
        ]
        for i, (what, options, args, settings, lines, java_options, java_url, colour, pixels, trace) in \
                enumerate(cases):
            with self.subTest(what):
                executable = qov_pack(QOV_PACK, LAUNCHER, folder / f'app{i}', main_jar, 'splash.Show', *options)
                packaged = Run([executable, *args], environment(QOV_TRACE='1', **settings))
                try:
                    self.assertEqual(packaged.lines, [line.format(exe=executable) for line in lines])
                    seen = pixels_of(colour)
                    for _ in range(20):  # a splash window opens, and closes, on a thread of its own
                        if seen == pixels:
                            break
                        time.sleep(0.5)
                        seen = pixels_of(colour)
                    self.assertEqual(seen, pixels, 'pixels of the colour on the display')
                finally:
                    status, stderr = packaged.end()
                self.assertEqual(status, 0, stderr)
                traced = stderr.splitlines()
                self.assertIn(trace, traced)
                self.assertEqual([line for line in traced if line.startswith('qov: VM option -splash:')], [])
                if java_options is not None:
                    java = Run([JAVA, *java_options, '-jar', main_jar, *args], environment(**settings))
                    status, stderr = java.end()
                    expected = [f'url {java_url}' if line.startswith('url ') else line.format(exe=executable)
                                for line in lines]
                    self.assertEqual((status, java.lines), (0, expected), stderr)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
