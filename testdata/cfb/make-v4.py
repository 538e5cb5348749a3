# Writes gsf-v4.cfb: a version-4 compound file (4096-byte sectors) made by libgsf.
# Run with /usr/bin/python3 (needs the Debian packages python3-gi and gir1.2-gsf-1).
import gi

gi.require_version('Gsf', '1')
from gi.repository import Gsf

sink = Gsf.OutputStdio.new('gsf-v4.cfb')
ole = Gsf.OutfileMSOle.new_full(sink, 4096, 64)


def put(parent, name, data):
    child = parent.new_child(name, False)
    child.write(data)
    child.close()


put(ole, 'Small', b'hello world\n')
put(ole, 'Big', bytes((i * 7 + 3) & 0xFF for i in range(10000)))
sub = ole.new_child('Sub', True)
put(sub, 'Inner', b'inner')
sub.close()
ole.close()
