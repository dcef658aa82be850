#!/usr/bin/env python3
"""Runs a program on an 80x25 pseudo-terminal, reads its screen back through
a small terminal model (cursor moves, clears, UTF-8 text; colours ignored)
and waits for a text to appear on it.

  ptyScreen.py [--cwd DIR] [--timeout S] --expect TEXT [--expect TEXT ...]
               [--answer TEXT KEYS ...] [--pulse KEYS SECONDS]
               (--exit CODE | --terminate CODE) -- PROGRAM ARGS...

--answer TEXT KEYS types KEYS each time TEXT comes onto the screen;
--pulse KEYS SECONDS types KEYS every SECONDS (Python escapes such as \r
work in KEYS).

--exit CODE: the program must end by itself with CODE once every text has
been seen. --terminate CODE: once every text is on the screen the program
gets SIGTERM and must end with CODE. Prints the screen when a check fails.
"""
import argparse
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import fcntl
import time

ROWS, COLUMNS = 25, 80


class Screen:
    def __init__(self):
        self.cells = [[" "] * COLUMNS for _ in range(ROWS)]
        self.row, self.column = 0, 0
        self.pending = b""

    def text(self):
        return "\n".join("".join(r).rstrip() for r in self.cells)

    def put(self, ch):
        if self.column >= COLUMNS:
            self.column = 0
            self.newline()
        self.cells[self.row][self.column] = ch
        self.column += 1

    def newline(self):
        if self.row == ROWS - 1:
            self.cells.pop(0)
            self.cells.append([" "] * COLUMNS)
        else:
            self.row += 1

    def csi(self, params, final):
        numbers = [int(p) if p.isdigit() else 0 for p in params.lstrip("?").split(";")] if params else []
        if final in "Hf":
            row = numbers[0] if numbers and numbers[0] else 1
            column = numbers[1] if len(numbers) > 1 and numbers[1] else 1
            self.row, self.column = min(row, ROWS) - 1, min(column, COLUMNS) - 1
        elif final == "J" and numbers[:1] == [2]:
            self.cells = [[" "] * COLUMNS for _ in range(ROWS)]
        elif final == "K":
            for c in range(self.column, COLUMNS):
                self.cells[self.row][c] = " "

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        i = 0
        while i < len(data):
            byte = data[i]
            if byte == 0x1B:
                match = re.match(rb"\x1b\[([0-9;?]*)([@-~])", data[i:])
                if match is None:
                    if len(data) - i < 32:
                        self.pending = data[i:]
                        return
                    i += 1
                    continue
                self.csi(match.group(1).decode(), match.group(2).decode())
                i += match.end()
            elif byte == 0x0D:
                self.column = 0
                i += 1
            elif byte == 0x0A:
                self.newline()
                i += 1
            elif byte < 0x20:
                i += 1
            else:
                length = 1 if byte < 0x80 else 2 if byte < 0xE0 else 3 if byte < 0xF0 else 4
                if len(data) - i < length:
                    self.pending = data[i:]
                    return
                self.put(data[i:i + length].decode("utf-8", "replace"))
                i += length


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cwd")
    parser.add_argument("--timeout", type=float, default=20)
    parser.add_argument("--expect", action="append", required=True)
    parser.add_argument("--answer", nargs=2, action="append", default=[])
    parser.add_argument("--pulse", nargs=2)
    ending = parser.add_mutually_exclusive_group(required=True)
    ending.add_argument("--exit", type=int)
    ending.add_argument("--terminate", type=int)
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    pid, master = pty.fork()
    if pid == 0:
        if args.cwd:
            os.chdir(args.cwd)
        os.environ["TERM"] = "xterm"
        try:
            os.execv(args.command[0], args.command)
        finally:
            os._exit(127)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))

    def keys(text):
        return text.encode("latin-1").decode("unicode_escape").encode("latin-1")

    answers = [(text, keys(typed)) for text, typed in args.answer]
    showing = set()
    pulse = (keys(args.pulse[0]), float(args.pulse[1])) if args.pulse else None
    nextPulse = time.monotonic() + (pulse[1] if pulse else 0)
    screen = Screen()
    deadline = time.monotonic() + args.timeout
    status = None
    seen = False
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                data = b""
            if data:
                screen.feed(data)
        text = screen.text()
        try:
            for shown, typed in answers:
                if shown in text and shown not in showing:
                    os.write(master, typed)
                if shown in text:
                    showing.add(shown)
                else:
                    showing.discard(shown)
            if pulse and time.monotonic() >= nextPulse:
                os.write(master, pulse[0])
                nextPulse += pulse[1]
        except OSError:
            pass
        if not seen and all(e in text for e in args.expect):
            seen = True
            if args.terminate is not None:
                os.kill(pid, signal.SIGTERM)
        done, raw = os.waitpid(pid, os.WNOHANG)
        if done:
            status = os.waitstatus_to_exitcode(raw)
            # What the program wrote last is still in the pty.
            while select.select([master], [], [], 0.1)[0]:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    break
                if not data:
                    break
                screen.feed(data)
            seen = seen or all(e in screen.text() for e in args.expect)
            break
    if status is None:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    expected = args.exit if args.exit is not None else args.terminate
    problems = []
    if not seen:
        problems.append("not on the screen: " + " | ".join(e for e in args.expect if e not in screen.text()))
    if status is None:
        problems.append("still running after %g s" % args.timeout)
    elif status != expected:
        problems.append("exit code %d, expected %d" % (status, expected))
    if problems:
        print("ptyScreen: %s: %s" % (" ".join(args.command), "; ".join(problems)))
        print(screen.text())
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
