#!/usr/bin/env python3
"""qvdemo on a real X server: Xvfb, real key presses and mouse clicks sent
through the X server with xdotool, what was stored read back with dbfread.

    realx_qvdemo.py <qvdemo> [--wm] [--keep <folder>]

--wm runs openbox as window manager and checks after every dialog that the
modal window is on top and active. Every new window is cut out of the
screen Xvfb shows (its frame buffer file, -fbdir) and must not be all black
or one flat colour; --keep leaves the captures (PNG) and the data folder in
<folder>.

The screen is read from the frame buffer, not with xwd: xwd composes its
picture from the windows it finds, and gives black for a window lying wholly
over two others of this program, which the screen shows painted.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

from dbfread import DBF

QVDEMO = sys.argv[1]
USE_WM = '--wm' in sys.argv
KEEP = sys.argv[sys.argv.index('--keep') + 1] if '--keep' in sys.argv else None
TIMEOUT = float(os.environ.get('QV_REALX_TIMEOUT', '30'))  # per wait, generous for a loaded machine

failures = []
procs = []
env = {}


def log(msg):
    print(msg, flush=True)


def check(ok, what):
    log(('ok   ' if ok else 'FAIL ') + what)
    if not ok:
        failures.append(what)
    return ok


def run(*args, timeout=20, check_rc=True):
    r = subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=timeout)
    if check_rc and r.returncode != 0:
        raise RuntimeError('%s: %s' % (' '.join(args), r.stderr.strip()))
    return r.stdout


def xdo(*args):
    return run('xdotool', *[str(a) for a in args])


def poll(what, fn, timeout=TIMEOUT):
    """Calls fn until it returns something true; raises after timeout."""
    end = time.monotonic() + timeout
    while True:
        v = fn()
        if v:
            return v
        if time.monotonic() > end:
            raise TimeoutError('waited %.0f s for %s' % (timeout, what))
        time.sleep(0.05)


def windows(name):
    r = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', name], env=env,
                       capture_output=True, text=True, timeout=20)
    return [int(w) for w in r.stdout.split()]


def window_name(wid):
    r = subprocess.run(['xdotool', 'getwindowname', str(wid)], env=env, capture_output=True, text=True, timeout=20)
    return r.stdout.strip()


def wait_window(name, what=None):
    return poll(what or 'window %r' % name, lambda: (windows(name) or [None])[0])


def wait_gone(wid, what):
    poll(what, lambda: wid not in windows('.'))


captures = 0
capdir = None
fbdir = None


def painted(wid, what):
    """The window's rectangle on the screen is not one flat colour (all black included)."""
    global captures
    captures += 1
    path = os.path.join(capdir, '%02d_%s.png' % (captures, re.sub(r'\W+', '_', what)[:40]))

    last = []

    def grab():
        pixels = screen_rect(window_rect(wid))
        if pixels is None:
            return False
        last[:] = [pixels]
        colours = set()
        for row in pixels[2]:
            colours.update(row[i:i + 3] for i in range(0, len(row), 3))
            if len(colours) > 1:
                return True
        return False
    try:
        # A new window paints soon after it is mapped: wait for it.
        return poll('%s painted' % what, grab, timeout=10)
    except TimeoutError:
        return False
    finally:
        if last:
            write_png(path, *last[0])

def window_rect(wid):
    """The window's rectangle on the screen (inside a window manager's frame)."""
    out = run('xwininfo', '-id', str(wid))
    field = lambda name: int(re.search(r'%s:\s*(-?\d+)' % name, out).group(1))
    return field('Absolute upper-left X'), field('Absolute upper-left Y'), field('Width'), field('Height')


def screen_rect(rect):
    """(width, height, rows of RGB bytes) of a rectangle of the screen, read
    from Xvfb's frame buffer file (XWD format, rewritten by the server)."""
    with open(os.path.join(fbdir, 'Xvfb_screen0'), 'rb') as f:
        data = f.read()
    field = lambda i: int.from_bytes(data[4 * i:4 * i + 4], 'big')
    header_size, width, height = field(0), field(4), field(5)
    bytes_pp, bytes_pl, ncolors = field(11) // 8, field(12), field(19)
    if bytes_pp not in (3, 4):
        raise RuntimeError('frame buffer with %d bytes a pixel' % bytes_pp)
    pixels = data[header_size + 12 * ncolors:]
    x, y, w, h = rect
    x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + w, width), min(y + h, height)
    if x1 <= x0 or y1 <= y0:
        return None
    rows = []
    for yy in range(y0, y1):
        line = pixels[yy * bytes_pl + x0 * bytes_pp:yy * bytes_pl + x1 * bytes_pp]
        # Little-endian 32-bit TrueColor: B, G, R(, pad).
        rows.append(b''.join(bytes((line[i + 2], line[i + 1], line[i])) for i in range(0, len(line), bytes_pp)))
    return x1 - x0, y1 - y0, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return (len(body).to_bytes(4, 'big') + kind + body
                + (zlib.crc32(kind + body) & 0xffffffff).to_bytes(4, 'big'))
    raw = b''.join(b'\0' + row for row in rows)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', width.to_bytes(4, 'big') + height.to_bytes(4, 'big')
                                                 + bytes((8, 2, 0, 0, 0)))
                + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def active_window():
    if USE_WM:
        out = run('xprop', '-root', '_NET_ACTIVE_WINDOW')
        m = re.search(r'0x[0-9a-f]+', out)
        return int(m.group(0), 16) if m else None
    return int(xdo('getwindowfocus', '-f').split()[0])


def client_of(frame_or_client):
    return frame_or_client


def top_of_stack():
    out = run('xprop', '-root', '_NET_CLIENT_LIST_STACKING')
    ids = [int(x, 16) for x in re.findall(r'0x[0-9a-f]+', out)]
    visible = set(windows('.'))
    ids = [w for w in ids if w in visible]
    return ids[-1] if ids else None


def on_top_and_active(wid, what):
    """The window has the input focus and, with a window manager, is the
    active window and the top of the stacking order."""
    def ok():
        if active_window() != wid:
            return False
        return not USE_WM or top_of_stack() == wid
    try:
        poll('%s on top and active' % what, ok, timeout=10)
        return check(True, '%s: on top and active' % what)
    except TimeoutError:
        return check(False, '%s: on top and active (active %s, top %s, window %s)'
                     % (what, active_window(), top_of_stack() if USE_WM else '-', wid))


def dialog(name, what):
    """Waits for a new window by name; checks it is painted and on top."""
    wid = wait_window(name, what)
    check(painted(wid, what), '%s: painted' % what)
    on_top_and_active(wid, what)
    # The program takes the window's activation after the X server gave it.
    time.sleep(0.3)
    return wid


def key(*keys):
    xdo('key', '--delay', 30, *keys)


def type_text(text):
    """Types text; a letter the keyboard map lacks (an accented one) goes
    alone and slowly: xdotool maps it to a spare key for the press and back
    after, and a loaded program that reads the key late would miss it."""
    for run in re.findall(r'[\x00-\x7f]+|[^\x00-\x7f]', text):
        if run.isascii():
            xdo('type', '--delay', 40, run)
        else:
            xdo('type', '--delay', 250, run)
            time.sleep(0.2)


def click(wid, x, y):
    xdo('mousemove', '--window', wid, x, y)
    time.sleep(0.05)
    xdo('click', 1)


def records(path, encoding=None):
    if not os.path.exists(path):
        return []
    return [{k.upper(): (v.strip() if isinstance(v, str) else v) for k, v in r.items()}
            for r in DBF(path, encoding=encoding, char_decode_errors='strict')]


def start():
    global capdir, fbdir
    tmp = KEEP or tempfile.mkdtemp(prefix='qvrealx-')
    os.makedirs(tmp, exist_ok=True)
    capdir = os.path.join(tmp, 'capturas')
    os.makedirs(capdir, exist_ok=True)
    fbdir = os.path.join(tmp, 'fb')
    os.makedirs(fbdir, exist_ok=True)
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(wfd), '-screen', '0', '1024x768x24', '-nolisten', 'tcp',
                             '-fbdir', fbdir],
                            pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    procs.append(xvfb)
    os.close(wfd)
    number = b''
    while not number.endswith(b'\n'):
        chunk = os.read(rfd, 16)
        if not chunk:
            raise RuntimeError('Xvfb did not start')
        number += chunk
    os.close(rfd)
    base = {k: v for k, v in os.environ.items() if not k.startswith(('LC_', 'LANG', 'QT_', 'XAUTHORITY'))}
    env.update(base)
    home = os.path.join(tmp, 'home')
    env.update({'DISPLAY': ':' + number.decode().strip(), 'LANG': 'C.UTF-8', 'HOME': home,
                'XDG_CONFIG_HOME': os.path.join(home, '.config'), 'XDG_DATA_HOME': os.path.join(home, '.local/share'),
                'XDG_CACHE_HOME': os.path.join(home, '.cache'), 'XDG_RUNTIME_DIR': os.path.join(tmp, 'run'),
                'QT_QPA_PLATFORM': 'xcb'})
    os.makedirs(env['XDG_RUNTIME_DIR'], mode=0o700, exist_ok=True)
    log('display %s, folder %s' % (env['DISPLAY'], tmp))
    if USE_WM:
        procs.append(subprocess.Popen(['openbox', '--sm-disable'], env=env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL))
        poll('openbox', lambda: '_NET_SUPPORTING_WM_CHECK(WINDOW)' in run('xprop', '-root', check_rc=False))
    data = os.path.join(tmp, 'dados')
    out = open(os.path.join(tmp, 'qvdemo.log'), 'w')
    qv = subprocess.Popen([QVDEMO, '--data', data], env=env, stdout=out, stderr=subprocess.STDOUT)
    procs.append(qv)
    return tmp, data, qv


# --- The steps -------------------------------------------------------------------------------

LIST = '^Empresas cadastradas$'
EDIT = '^Cadastro de empresas$'
CLIENTS = '^Cadastro de Clientes$'
ERROR = '^qvdemo$'          # the box of an error raised in a handler (Application's title)
WARNING = '^Aviso$'         # MessageDlgBr's warning
CONFIRM = '^Confirmação$'   # MessageDlgBr's confirmation


def input_box(title, answer, what):
    wid = dialog('^%s$' % title, what)
    key('ctrl+a')
    if answer:
        type_text(answer)
        key('Return')
    else:
        key('Escape')
    wait_gone(wid, '%s closed' % what)


def company_list(lst, data):
    firmas = os.path.join(data, 'FIRMAS.DAT')
    by_code = lambda: {r['CODIGO_EMP']: r for r in records(firmas, 'cp850')}

    # The options panel owns its accelerators (Alt+C registers, not confirms).
    key('F3')
    for acc, title in (('alt+c', 'Inclusão de Empresa'), ('alt+a', 'Altera dados da empresa'),
                       ('alt+e', 'Exclusão de Empresa')):
        key(acc)
        input_box(title, '', 'panel %s' % acc)
        check(windows(LIST) == [lst], 'panel %s: the list stays open' % acc)
        on_top_and_active(lst, 'list after %s' % acc)
    key('alt+p')
    wid = dialog(CONFIRM, 'print question')
    key('n')
    wait_gone(wid, 'print question closed')
    on_top_and_active(lst, 'list after the print question')

    # Altering company 4: a click into the CNPJ, one digit changed, a click on Confirma.
    key('alt+a')
    input_box('Altera dados da empresa', '4', 'alter code')
    ed = dialog(EDIT, 'edit form (alter 4)')
    click(ed, 19 + 60, 179 + 10)
    key('End', 'BackSpace')
    type_text('2')
    click(ed, 71 + 45, 229 + 13 + 22)
    wait_gone(ed, 'edit form closed by Confirma')
    on_top_and_active(lst, 'list after altering')
    r = poll('company 004 altered', lambda: (lambda x: x if x and x['CNPJ_EMP'].endswith('-02') else None)(
        by_code().get('004')), timeout=10)
    check(r['FANT_EMP'] == 'Drogaria Gonçalves', 'alter: trade name kept (%r)' % r['FANT_EMP'])
    check(r['NOME_EMP'] == 'Farmácia Irmãos Gonçalves', 'alter: name kept (%r)' % r['NOME_EMP'])

    # Registering company 7: the trade name follows the name, in the capitals shown.
    key('F3', 'alt+c')
    input_box('Inclusão de Empresa', '7', 'register code')
    ed = dialog(EDIT, 'edit form (register 7)')
    type_text('açaí do pará ltda')
    key('Tab')
    click(ed, 71 + 45, 229 + 13 + 22)
    wait_gone(ed, 'edit form closed by Confirma')
    r = poll('company 007 stored', lambda: by_code().get('007'), timeout=10)
    check(r['NOME_EMP'] == 'AÇAÍ DO PARÁ LTDA', 'register: name in capitals (%r)' % r['NOME_EMP'])
    check(r['FANT_EMP'] == 'AÇAÍ DO PARÁ LTDA', 'register: trade name in the same capitals (%r)' % r['FANT_EMP'])
    on_top_and_active(lst, 'list after registering')

    # Deleting company 12: answered No, then Yes; the list comes back on top each time.
    for answer, gone in (('n', False), ('s', True)):
        key('F3', 'alt+e')
        input_box('Exclusão de Empresa', '12', 'delete code')
        wid = dialog(CONFIRM, 'delete confirmation')
        key(answer)
        wait_gone(wid, 'delete confirmation closed')
        on_top_and_active(lst, 'list after the delete confirmation (%s)' % answer)
        time.sleep(0.3)
        check(('012' not in by_code()) == gone, 'delete answered %s: company 012 %s' % (answer, 'gone' if gone else 'kept'))

    # Alt+C with the panel hidden confirms: company 001 chosen.
    key('Home', 'alt+c')
    wait_gone(lst, 'company list closed')


def client_form(data):
    clientes = os.path.join(data, 'firma1', 'CLIENTES.DBF')
    stored = lambda: {r['CODIGO']: r for r in records(clientes)}

    def open_form():
        main = wait_window('^qvdemo - ', 'main window')
        on_top_and_active(main, 'main window')
        key('alt+c')
        time.sleep(0.3)
        key('c')
        return dialog(CLIENTS, 'customer form')

    cf = open_form()
    # The fields' centres in the form.
    code, name, date, doc, save = (180, 30), (300, 62), (160, 94), (205, 126), (160, 270)

    # A valid customer: letters refused in the code, Enter from field to field.
    type_text('15X')
    key('Return')
    type_text('Joao')
    key('Return')
    type_text('15031985')
    key('Return')
    type_text('11144477735')
    key('Return', 'alt+g')
    r = poll('customer 000015', lambda: stored().get('000015'), timeout=10)
    check((r['NOME'], r['DOCUMENTO'], r['NASCIMENTO']) == ('Joao', '111.444.777-35', '15/03/1985'),
          'valid customer stored as typed: %r' % r)
    painted(cf, 'customer form after saving')

    exits = [
        ('Tab', lambda: key('Tab')),
        ('Shift+Tab', lambda: key('shift+Tab')),
        ('Enter', lambda: key('Return')),
        ('click on the name', lambda: click(cf, *name)),
        ('click on Gravar', lambda: click(cf, *save)),
        ('Alt+G', lambda: key('alt+g')),
        ('Down', lambda: key('Down')),
    ]

    def attempt(n, field, bad, good, how, act):
        """Customer n: the field gets `bad`, left by `how`: refused with a
        message; then `good` is typed over it and the customer saved."""
        what = '%s %r left by %s' % (field, bad, how)
        click(cf, *code)
        type_text(str(n))
        key('Return')
        type_text('Cliente %d' % n)
        key('Return')
        if field == 'document':
            key('Return')
        type_text(bad)
        act()
        box = dialog(ERROR, what + ': message')
        key('Return')
        wait_gone(box, what + ': message closed')
        on_top_and_active(cf, what + ': form back')
        time.sleep(0.2)
        check('%06d' % n not in stored(), what + ': nothing stored')
        # The focus stayed in the field, its text selected: typed over.
        type_text(good)
        key('Tab', 'alt+g')
        try:
            r = poll('customer %d' % n, lambda: stored().get('%06d' % n), timeout=10)
        except TimeoutError:
            return check(False, what + ': customer stored after the correction')
        value = r['DOCUMENTO'] if field == 'document' else r['NASCIMENTO']
        want = '111.444.777-35' if field == 'document' else '12/12/2000'
        check(value == want, '%s: stored %r after the correction' % (what, value))
        if field == 'date':
            check(r['DOCUMENTO'] == '', what + ': no document')

    n = 16
    for how, act in exits:
        attempt(n, 'document', '111', '11144477735', how, act)
        n += 1
    attempt(n, 'document', '11144477734', '11144477735', 'Tab', exits[0][1])
    n += 1
    attempt(n, 'document', '12345678000100', '11144477735', 'click on Gravar', exits[4][1])
    n += 1
    for how, act in exits:
        if how == 'Down':
            continue
        attempt(n, 'date', '12132000', '12122000', how, act)
        n += 1
    attempt(n, 'date', '12', '12122000', 'Tab', exits[0][1])
    n += 1
    attempt(n, 'date', '31022001', '12122000', 'click on Gravar', exits[4][1])
    n += 1

    # Nothing invalid in the table, read by a reader we did not write.
    rows = list(stored().values())
    bad_docs = [r for r in rows if r['DOCUMENTO'] not in ('', '111.444.777-35')]
    check(not bad_docs, 'no invalid document stored: %r' % bad_docs)
    check(len(rows) == n - 16 + 1, '%d customers stored (%d)' % (n - 16 + 1, len(rows)))

    return cf


def list_over_main(data):
    """The company list opened from the main window: after the delete
    question the modal list, not the main window, is on top and active."""
    main_w = wait_window('^qvdemo - ', 'main window')
    key('alt+c')
    time.sleep(0.3)
    key('e')
    lst = dialog(LIST, 'company list over the main window')
    key('F3', 'alt+e')
    input_box('Exclusão de Empresa', '5', 'delete code over the main window')
    wid = dialog(CONFIRM, 'delete confirmation over the main window')
    key('n')
    wait_gone(wid, 'delete confirmation closed')
    on_top_and_active(lst, 'list over the main window after the delete confirmation')
    check(painted(lst, 'list after the confirmation'), 'list over the main window: painted')
    key('Escape')
    wait_gone(lst, 'company list closed by Esc')
    on_top_and_active(main_w, 'main window after the company list')


def main():
    tmp, data, qv = start()
    ok = False
    try:
        lst = dialog(LIST, 'company list')
        company_list(lst, data)
        cf = client_form(data)
        click(cf, 360, 270)  # Sair
        wait_gone(cf, 'customer form closed')
        main_w = wait_window('^qvdemo - ', 'main window')
        on_top_and_active(main_w, 'main window after the customer form')
        list_over_main(data)
        key('alt+c')
        time.sleep(0.3)
        key('s')
        qv.wait(timeout=TIMEOUT)
        check(qv.returncode == 0, 'qvdemo ended with 0 (%s)' % qv.returncode)
        ok = True
    except Exception as e:  # a wait that timed out, a tool that failed
        check(False, 'run stopped: %s: %s' % (type(e).__name__, e))
        names = [(w, window_name(w)) for w in windows('.')]
        log('windows shown: %r' % [n for n in names if n[1]])
        write_png(os.path.join(capdir, 'falha.png'), *screen_rect((0, 0, 1 << 16, 1 << 16)))
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
        if failures:
            log(open(os.path.join(tmp, 'qvdemo.log')).read())
        if not KEEP:
            shutil.rmtree(tmp, ignore_errors=True)
    log('%d failures' % len(failures))
    return 1 if failures or not ok else 0


if __name__ == '__main__':
    sys.exit(main())
