#!/usr/bin/env python3
"""Windows packages signed after packaging (Authenticode, by osslsigncode with
a chain of three certificates made here by openssl): the signature verifies,
qov-pack --list still shows the configuration and says the file is signed,
the signed x64 package runs under Wine up to the runtime its configuration
names, and one byte changed in the archive breaks the signature. A signed
launcher image given to qov-pack loses its signature, with a warning.
The packager runs on this host; only the packages run under Wine.
Usage: test_signing.py QOV_PACK LAUNCHER X86_LAUNCHER RECORDING_RUNTIME APP_JAR LIB_JAR [RUNNER...]
(the windows-x86 launcher may be missing: its rows are then skipped)"""
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'launcher'))
from launcher_fixtures import MESSAGES, LaunchAssertions, environment, run, wine_path as native  # noqa: E402

QOV_PACK, LAUNCHER, X86_LAUNCHER, RECORDING_RUNTIME, APP_JAR, LIB_JAR = sys.argv[1:7]
RUNNER = sys.argv[7:]
LAUNCHERS = {'windows-x64': LAUNCHER, 'windows-x86': X86_LAUNCHER}
work = None
EXTENSIONS = """[ca]
basicConstraints=critical,CA:true
keyUsage=critical,keyCertSign,cRLSign
[leaf]
basicConstraints=critical,CA:false
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
"""


def output(*command):
    return subprocess.run([*map(str, command)], capture_output=True, check=True, cwd=work)


def setUpModule():
    """A root, an intermediate and a code-signing leaf; chain.pem holds all three."""
    global work
    work = Path(tempfile.mkdtemp(prefix='qov-signing-test-'))
    (work / 'ext.cnf').write_text(EXTENSIONS)
    output('openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'root.key', '-out', 'root.pem',
           '-days', '2', '-subj', '/CN=qov test root', '-addext', 'basicConstraints=critical,CA:true',
           '-addext', 'keyUsage=critical,keyCertSign,cRLSign')
    for name, issuer, section in [('mid', 'root', 'ca'), ('leaf', 'mid', 'leaf')]:
        output('openssl', 'req', '-newkey', 'rsa:2048', '-nodes', '-keyout', f'{name}.key', '-out', f'{name}.csr',
               '-subj', f'/CN=qov test {name}')
        output('openssl', 'x509', '-req', '-in', f'{name}.csr', '-CA', f'{issuer}.pem', '-CAkey', f'{issuer}.key',
               '-CAcreateserial', '-out', f'{name}.pem', '-days', '2', '-extfile', 'ext.cnf', '-extensions', section)
    (work / 'chain.pem').write_bytes(b''.join((work / f'{n}.pem').read_bytes() for n in ('leaf', 'mid', 'root')))


def tearDownModule():
    shutil.rmtree(work)


def sign(unsigned, signed):
    output('osslsigncode', 'sign', '-certs', 'chain.pem', '-key', 'leaf.key', '-in', unsigned, '-out', signed)
    return Path(signed)


def verifies(path):
    return subprocess.run(['osslsigncode', 'verify', '-CAfile', 'root.pem', '-in', str(path)], capture_output=True,
                          cwd=work).returncode == 0


class Signing(LaunchAssertions, unittest.TestCase):
    def pack(self, name, target, launcher, *options):
        package = work / name
        result = run(QOV_PACK, '--main-jar', APP_JAR, '--lib', LIB_JAR, '--main-class', 'com.example.hello.Main',
                     '--target', target, '--launcher', launcher, '--jvmdll', native(RECORDING_RUNTIME),
                     '--option', '-Xmx77m', *options, '-o', package)
        self.assertEqual(result.returncode, 0, result.stderr)
        return package, result.stderr.decode(errors='replace')

    def listing(self, package):
        return run(QOV_PACK, '--list', package).stdout.decode()

    def test_signed_packages_verify_list_and_start(self):
        for target, launcher in LAUNCHERS.items():
            with self.subTest(target):
                if not Path(launcher).is_file():
                    self.skipTest(f'{launcher} is not built')
                unsigned, _ = self.pack(f'{target}.exe', target, launcher)
                signed = sign(unsigned, work / f'{target}-signed.exe')
                self.assertTrue(verifies(signed))
                listing = self.listing(signed)
                self.assertRegex(listing, r'signed: a certificate table of \d+ bytes ends the file\n')
                self.assertIn('  option -Xmx77m\n', listing)
                # One byte of the archive changed: the signature no longer holds.
                data = bytearray(signed.read_bytes())
                data[data.rindex(b'PK\x05\x06') - 10] ^= 1  # in the central directory
                broken = work / f'{target}-broken.exe'
                broken.write_bytes(bytes(data))
                self.assertFalse(verifies(broken))
                if target == 'windows-x64':
                    # The configuration is read: its runtime is the one that fails with message 4.
                    log = work / 'options.txt'
                    result = run(signed, env=environment(QOV_FAKE_RUNTIME_LOG=native(log)), runner=RUNNER)
                    self.assertMessage(result, 4, MESSAGES[4])
                    self.assertIn('option -Xmx77m', log.read_text().splitlines())

    def test_a_signed_launcher_loses_its_signature(self):
        signed_launcher = sign(LAUNCHER, work / 'signed-launcher.exe')
        package, warnings = self.pack('from-signed.exe', 'windows-x64', signed_launcher)
        self.assertIn('is signed; its signature is removed: sign the package after packaging', warnings)
        self.assertNotIn('signed:', self.listing(package))
        self.assertMessage(run(package, runner=RUNNER), 4, MESSAGES[4])
        self.assertTrue(verifies(sign(package, work / 'from-signed-signed.exe')))


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
