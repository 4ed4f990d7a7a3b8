#!/usr/bin/env python3
"""The windowed launcher started as from the desktop, without standard
output, under Wine on a virtual display (run inside xvfb-run): a failed launch
shows its message in a message box titled "Error" (or "错误" in a Chinese
locale), writes nothing, and once the box is closed exits with its status.
Usage: test_message_box.py WINDOWED_LAUNCHER RUN_UNDER_WINE PREFIX"""
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from launcher_fixtures import environment, write_package, zip_bytes

LAUNCHER, RUN_UNDER_WINE, PREFIX = sys.argv[1:4]


def find_window(title, seconds=60):
    """The id of a window whose whole title is title, waiting up to seconds.
    Titles are compared here: xdotool's own search misses non-ASCII ones."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        windows = subprocess.run(['xdotool', 'search', '--name', '.'], capture_output=True, text=True).stdout.split()
        for window in windows:
            name = subprocess.run(['xdotool', 'getwindowname', window], capture_output=True).stdout
            if name.decode(errors='replace').rstrip('\n') == title:
                return window
        time.sleep(0.5)
    return None


class MessageBox(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix='qov-message-box-test-'))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_launch_failure_in_a_message_box(self):
        package = write_package(self.dir / 'app.exe', Path(LAUNCHER).read_bytes(),
                                {'app.jar': zip_bytes({'app/Main.class': b'\xca\xfe\xba\xbe'})},
                                ['mainclass app.Main', 'jre_order c'])
        # (what, environment, title)
        cases = [('English', {}, 'Error'),
                 ('Chinese', dict(LANG='zh_CN.UTF-8', LC_ALL='zh_CN.UTF-8'), '错误')]
        for what, settings, title in cases:
            with self.subTest(what):
                # "start /wait" starts it as Explorer does, with no standard handles.
                launch = subprocess.Popen([RUN_UNDER_WINE, PREFIX, 'start', '/wait', '/unix', str(package)],
                                          stdout=subprocess.PIPE, env=environment(**settings))
                try:
                    window = find_window(title)
                    self.assertIsNotNone(window, f'no window titled {title}')
                    subprocess.run(['xdotool', 'windowfocus', '--sync', window, 'key', 'Return'], check=True)
                    stdout, _ = launch.communicate(timeout=60)
                finally:
                    launch.kill()
                    launch.wait()
                self.assertEqual((launch.returncode, stdout), (1, b''))


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
