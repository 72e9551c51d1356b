#!/usr/bin/env python3
"""Times output into the terminal it runs in, to the terminal's own answer.

Run as the command of a terminal emulator (or of a tmux pane), on that
terminal. Each time runs from just before the output starts until the
terminal answers a cursor-position request sent right after the output's
last byte: the terminal parses its input in order, so the answer says it
has taken in every byte before it.

  tty_timer.py --out RESULT cat FILE
      FILE written to the terminal as cat writes it, 128 KiB at a time,
      a line feed taken as a new line (the terminal's usual output modes).
  tty_timer.py --out RESULT replay FILE
      The same with the output taken as it is (a program's own bytes).
  tty_timer.py --out RESULT program [--capture FILE] PROGRAM GROUP... LAST
      PROGRAM run with its output on this terminal and its keys from a
      pseudo-terminal of its own: each GROUP of keys typed in turn (a
      pause after each, for the screens they bring), then LAST, which
      starts the timed output. Keys: a group's text with "\\r" for Enter.
      The output's end: the moment the program waits for a key again
      with nothing left to write (no thread running, none in a write or
      waiting for room to write, its bytes written unchanged), polled
      every 0.2 ms. With --capture the
      program's bytes go through this script into FILE as well, for
      replaying them with `cat` (the times of such a run are not kept).
      With --expect BYTES (a captured run's), a run that ends with fewer
      than 99 % of them written is an error: its end was taken too early.

RESULT gets one line: "MS BYTES COLSxROWS", for the program also "CPU_MS
PEAK_KIB" (the CPU time of all its threads in the timed output, its peak
memory), or "error TEXT".
"""
import os
import select
import subprocess
import sys
import termios
import time
import tty

CPR = b"\x1b[6n"


def answer(fd, limit=60.0):
    """Reads the terminal's answer to a cursor-position request."""
    got = b""
    end = time.monotonic() + limit
    while not got.endswith(b"R"):
        left = end - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise RuntimeError("no answer to the cursor-position request")
        got += os.read(fd, 64)
    return got


def size(fd):
    import fcntl
    import struct
    rows, cols = struct.unpack("hhhh", fcntl.ioctl(fd, termios.TIOCGWINSZ, b"\0" * 8))[:2]
    return cols, rows


def write_all(fd, data):
    view = memoryview(data)
    while view:
        n = os.write(fd, view)
        view = view[n:]


def run_cat(path, lines):
    with open(path, "rb") as f:
        data = f.read()
    if lines:
        modes = termios.tcgetattr(1)
        modes[1] |= termios.OPOST | termios.ONLCR
        termios.tcsetattr(1, termios.TCSANOW, modes)
    start = time.monotonic()
    for i in range(0, len(data), 131072):
        write_all(1, data[i:i + 131072])
    write_all(1, CPR)
    answer(0)
    return time.monotonic() - start, len(data)


def wchar(pid):
    with open(f"/proc/{pid}/io") as f:
        for line in f:
            if line.startswith("wchar:"):
                return int(line.split()[1])
    return 0


def cpu_ns(pid):
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def waits_for_room(pid, call):
    """Whether a poll() of the program's waits for room to write (POLLOUT)."""
    if call[0] not in ("7", "271"):  # poll, ppoll
        return False
    try:
        address, count = int(call[1], 16), int(call[2], 16)
        with open(f"/proc/{pid}/mem", "rb") as mem:
            mem.seek(address)
            fds = mem.read(8 * min(count, 16))
    except (OSError, ValueError):
        return False
    return any(int.from_bytes(fds[i + 4:i + 6], "little") & select.POLLOUT for i in range(0, len(fds), 8))


def busy(pid):
    """Whether a thread of the program runs, writes or waits for room to."""
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return False
    for tid in tasks:
        try:
            with open(f"/proc/{pid}/task/{tid}/syscall") as f:
                call = f.read().split()
        except (FileNotFoundError, ProcessLookupError):
            continue
        # "-1": in user mode, running or waiting for a processor (a thread
        # that was preempted); "running": on a processor now.
        if not call or call[0] in ("running", "-1") or call[0] in ("1", "20") or waits_for_room(pid, call):  # write, writev
            return True
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "R":  # runnable
                    return True
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
    return False


def run_program(argv, capture):
    program, groups = argv[0], [g.encode().decode("unicode_escape").encode() for g in argv[1:]]
    master, slave = os.openpty()
    # The keys' terminal as a terminal starts; the program makes it raw.
    out_master = out_slave = None
    if capture:
        out_master, out_slave = os.openpty()
        cols, rows = size(1)
        import fcntl
        import struct
        fcntl.ioctl(out_slave, termios.TIOCSWINSZ, struct.pack("hhhh", rows, cols, 0, 0))
        tty.setraw(out_slave)
    proc = subprocess.Popen([program], stdin=slave, stdout=out_slave if capture else 1,
                            stderr=subprocess.DEVNULL, close_fds=True)
    os.close(slave)
    saved = bytearray()

    def pump(seconds):
        """Passes the captured output on for a while (or just waits)."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            fds = [master] + ([out_master] if capture else [])
            for fd in select.select(fds, [], [], left)[0]:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    data = b""
                if fd == out_master and data:
                    saved.extend(data)
                    write_all(1, data)

    pump(1.0)
    for g in groups[:-1]:
        write_all(master, g)
        pump(0.5)
    pump(0.5)
    write_all(1, CPR)
    answer(0)
    saved.clear()
    start = time.monotonic()
    before = wchar(proc.pid)
    cpu_before = cpu_ns(proc.pid)
    write_all(master, groups[-1])
    if capture:
        # Until the program has been idle, nothing to pass on, for 0.3 s.
        quiet = time.monotonic()
        while time.monotonic() - quiet < 0.3:
            if select.select([out_master], [], [], 0.05)[0]:
                data = os.read(out_master, 65536)
                saved.extend(data)
                write_all(1, data)
                quiet = time.monotonic()
        with open(capture, "wb") as f:
            f.write(saved)
        written = len(saved)
    else:
        last = -1
        while True:
            time.sleep(0.0002)
            if busy(proc.pid):
                last = -1
                continue
            now = wchar(proc.pid)
            if now == last and not busy(proc.pid):
                break
            last = now
        written = wchar(proc.pid) - before
    write_all(1, CPR)
    answer(0)
    took = time.monotonic() - start
    extra = f" {(cpu_ns(proc.pid) - cpu_before) / 1e6:.1f} {peak_kib(proc.pid)}"
    proc.kill()
    proc.wait()
    return took, written, extra


def main():
    args = sys.argv[1:]
    out = args[args.index("--out") + 1]
    del args[args.index("--out"):args.index("--out") + 2]
    expect = 0
    if "--expect" in args:
        expect = int(args[args.index("--expect") + 1])
        del args[args.index("--expect"):args.index("--expect") + 2]
    capture = None
    if "--capture" in args:
        capture = args[args.index("--capture") + 1]
        del args[args.index("--capture"):args.index("--capture") + 2]
    saved = termios.tcgetattr(0)
    try:
        tty.setraw(0)  # as the program leaves its terminal: no echo, no output processing
        time.sleep(0.5)
        write_all(1, b"\x1b[H\x1b[2J")
        write_all(1, CPR)
        answer(0, 20)
        cols, rows = size(1)
        if args[0] in ("cat", "replay"):
            took, written = run_cat(args[1], args[0] == "cat")
            extra = ""
        else:
            took, written, extra = run_program(args[1:], capture)
            if written < 0.99 * expect:
                raise RuntimeError(f"ended early, {written} of {expect} bytes written")
        result = f"{took * 1000:.1f} {written} {cols}x{rows}{extra}"
    except Exception as e:  # noqa: BLE001 - the reason goes to the result
        result = f"error {e}"
    finally:
        termios.tcsetattr(0, termios.TCSANOW, saved)
    with open(out + ".tmp", "w") as f:
        f.write(result + "\n")
    os.rename(out + ".tmp", out)


if __name__ == "__main__":
    main()
