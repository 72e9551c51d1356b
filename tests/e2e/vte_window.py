#!/usr/bin/python3
"""A bare terminal window of the VTE widget (the terminal of GNOME Terminal,
xfce4-terminal, Tilix and others), for the end-to-end tests.

  vte_window.py COLS ROWS DUMP COMMAND...

COMMAND runs in a terminal of COLS by ROWS cells with a history of 100,000
lines. SIGUSR2 resizes the window to the cells that DUMP.size names ("COLS
ROWS"): the widget takes its size from the window's, as from a user's
drag, and re-wraps its rows and tells the program as it always does.
SIGUSR1 writes the whole history and screen as text to DUMP (by way of DUMP.new,
so that DUMP is whole once it is there). Keys come as a person's would
(XTEST, to the window with the focus). The window closes when the command
ends.
"""
import os
import signal
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Vte", "2.91")
from gi.repository import Gio, GLib, Gtk, Pango, Vte  # noqa: E402


def main():
    cols, rows, dump = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    command = sys.argv[4:]
    window = Gtk.Window(title="vte")
    terminal = Vte.Terminal()
    terminal.set_font(Pango.FontDescription("DejaVu Sans Mono 11"))
    terminal.set_scrollback_lines(100000)
    terminal.set_size(cols, rows)
    window.add(terminal)

    def resize(size_cols, size_rows):
        # The window to so many cells: VTE takes its size from the window's
        # as a user's drag gives it.
        padding = terminal.get_style_context().get_padding(terminal.get_state_flags())
        window.resize(
            padding.left + padding.right + terminal.get_char_width() * size_cols,
            padding.top + padding.bottom + terminal.get_char_height() * size_rows,
        )

    def resize_as_asked():
        with open(dump + ".size") as asked:
            size_cols, size_rows = (int(n) for n in asked.read().split())
        resize(size_cols, size_rows)
        return True

    terminal.connect("realize", lambda *_: resize(cols, rows))
    terminal.connect("child-exited", lambda *_: Gtk.main_quit())
    window.connect("destroy", lambda *_: Gtk.main_quit())

    def write_dump():
        stream = Gio.File.new_for_path(dump + ".new").replace(None, False, Gio.FileCreateFlags.NONE, None)
        terminal.write_contents_sync(stream, Vte.WriteFlags.DEFAULT, None)
        stream.close(None)
        os.rename(dump + ".new", dump)
        return True

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, write_dump)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR2, resize_as_asked)
    terminal.spawn_async(
        Vte.PtyFlags.DEFAULT, None, command, ["TERM=xterm-256color"], GLib.SpawnFlags.DEFAULT,
        None, None, -1, None, None, None,
    )
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
