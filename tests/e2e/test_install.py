#!/usr/bin/python3
'''Installs the build into a temporary prefix and checks what lands there.

    test_install.py CMAKE BUILD_DIR

The installed program, started through its link in bin, must keep its
settings in its own folder under lib, not beside the link.
'''

import configparser
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SIGTERM_BIT = 1 << (signal.SIGTERM - 1)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def png_size(path):
    with open(path, 'rb') as png:
        header = png.read(24)
    check(header[:8] == b'\x89PNG\r\n\x1a\n', f'{path} is no PNG')
    return struct.unpack('>II', header[16:24])


def catches_sigterm(pid):
    '''Whether the process has its SIGTERM handler yet: then it is up.'''
    with open(f'/proc/{pid}/status', encoding='ascii') as status:
        for line in status:
            if line.startswith('SigCgt:'):
                return bool(int(line.split()[1], 16) & SIGTERM_BIT)
    return False


def check_files(prefix):
    program = os.path.join(prefix, 'lib', 'zelk', 'zelk')
    link = os.path.join(prefix, 'bin', 'zelk')
    check(os.access(program, os.X_OK), f'{program} is not an executable')
    check(os.path.islink(link) and os.readlink(link) == '../lib/zelk/zelk',
          f'{link} is not a relative link to ../lib/zelk/zelk')
    check(os.path.samefile(link, program), f'{link} does not reach {program}')

    entry = os.path.join(prefix, 'share', 'applications', 'zelk.desktop')
    result = subprocess.run(['desktop-file-validate', entry], capture_output=True, text=True,
                            check=False)
    check(result.returncode == 0 and not result.stdout.strip(),
          f'desktop-file-validate: {result.stdout}{result.stderr}')
    desktop = configparser.ConfigParser(interpolation=None)
    desktop.optionxform = str
    desktop.read(entry, encoding='utf-8')
    fields = desktop['Desktop Entry']
    check(fields['Exec'] == 'zelk' and fields['Icon'] == 'zelk', f'entry: {dict(fields)}')

    icon = os.path.join(prefix, 'share', 'icons', 'hicolor', '32x32', 'apps', 'zelk.png')
    check(png_size(icon) == (32, 32), f'{icon} is not 32 x 32')

    example = os.path.join(prefix, 'share', 'doc', 'zelk', 'examples', 'english', 'zelkmsg.ini')
    check(os.path.isfile(example), f'{example} is missing')
    check(not os.path.exists(os.path.join(prefix, 'lib', 'zelk', 'zelkmsg.ini')),
          'the example add-in is active')


def check_settings_folder(prefix):
    '''Started through the link, Zelk saves zelk.ini beside the real program.'''
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    zelk = subprocess.Popen([os.path.join(prefix, 'bin', 'zelk')], env=env, cwd=prefix,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    try:
        deadline = time.monotonic() + 20
        while not catches_sigterm(zelk.pid):
            check(zelk.poll() is None and time.monotonic() < deadline,
                  'the installed zelk did not start')
            time.sleep(0.05)
        zelk.send_signal(signal.SIGTERM)
        output, _ = zelk.communicate(timeout=20)
        check(zelk.returncode == 0, f'zelk ended with {zelk.returncode}: {output!r}')
    finally:
        if zelk.poll() is None:
            zelk.kill()
            zelk.wait()
    check(os.path.isfile(os.path.join(prefix, 'lib', 'zelk', 'zelk.ini')),
          'zelk.ini is not in lib/zelk')
    check(not os.path.exists(os.path.join(prefix, 'bin', 'zelk.ini')), 'zelk.ini is in bin')


def main():
    cmake, build_dir = sys.argv[1:3]
    prefix = tempfile.mkdtemp(prefix='zelk-install-')
    try:
        result = subprocess.run([cmake, '--install', build_dir, '--prefix', prefix],
                                capture_output=True, text=True, check=False)
        check(result.returncode == 0, f'cmake --install failed: {result.stdout}{result.stderr}')
        check_files(prefix)
        check_settings_folder(prefix)
    except Failure as failure:
        print(f'FAIL: {failure}')
        return 1
    finally:
        shutil.rmtree(prefix, ignore_errors=True)
    print('PASS')
    return 0


if __name__ == '__main__':
    sys.exit(main())
