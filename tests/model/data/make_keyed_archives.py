#!/usr/bin/env python3
"""Writes the keyed archives of the template tests: templates as the older version archived
them with the platform's keyed archiver (a binary property list whose "$objects" refer to
each other by uid), and damaged archives. Run once in this folder; the tests read the files
and need no Python."""
import plistlib
from plistlib import UID

NULL = UID(0)


class Archive:
    """The objects of one archive, "$null" first, classes made once each."""

    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}

    def add(self, obj):
        self.objects.append(obj)
        return UID(len(self.objects) - 1)

    def cls(self, name, supers):
        if name not in self.classes:
            self.classes[name] = self.add({"$classname": name, "$classes": [name] + supers + ["NSObject"]})
        return self.classes[name]

    def array(self, elements, mutable=True):
        name = "NSMutableArray" if mutable else "NSArray"
        return self.add({"NS.objects": list(elements), "$class": self.cls(name, ["NSArray"] if mutable else [])})

    def mutable_string(self, text):
        return self.add({"NS.string": text, "$class": self.cls("NSMutableString", ["NSString"])})

    def token(self, kind, title=NULL, key=NULL, option=NULL):
        supers = ["VXToken"] if kind != "VXToken" else []
        return self.add({"title": title, "key": key, "option": option, "$class": self.cls(kind, supers)})

    def bytes(self, root, archiver="NSKeyedArchiver"):
        top = {"$archiver": archiver, "$version": 100000, "$top": {"root": root}, "$objects": self.objects}
        return plistlib.dumps(top, fmt=plistlib.FMT_BINARY, sort_keys=True)


def write(name, data):
    with open(name, "wb") as out:
        out.write(data)


# The old export template: the document's date, a blank, the sender's title, a literal.
a = Archive()
date = a.token("VXTokenDate", title=a.add("Date"), key=a.add("date"), option=a.add("yyyy-MM-dd"))
blank = a.add(" ")
sender = a.token("VXToken", title=a.add("Sender"), key=a.add("sender.title"))
literal = a.add(" invoice")
root = a.array([date, blank, sender, literal])
write("old_export_template.bplist", a.bytes(root))

# Members and literals as mutable strings; a currency token without a title; an immutable array.
a = Archive()
currency = a.token("VXTokenCurrency", key=a.mutable_string("currencyCode"), option=a.mutable_string("currency"))
title = a.token("VXToken", title=a.mutable_string("Title"), key=a.mutable_string("title"))
root = a.array([title, a.mutable_string(" in "), currency], mutable=False)
write("old_mutable_strings.bplist", a.bytes(root))

# Damaged archives.
a = Archive()
root = a.array([a.add("a"), UID(99)])
write("broken_uid_out_of_range.bplist", a.bytes(root))

a = Archive()
a.cls("NSMutableArray", ["NSArray"])
itself = UID(len(a.objects))  # the uid the array is about to get
root = a.array([itself])
assert root == itself
write("broken_cycle.bplist", a.bytes(root))

a = Archive()
other = a.add({"NS.time": 1.5, "$class": a.cls("NSDate", [])})
root = a.array([other])
write("broken_unknown_class.bplist", a.bytes(root))

a = Archive()
root = a.array([a.add("a")])
write("broken_other_archiver.bplist", a.bytes(root, archiver="SomeOtherArchiver"))

write("broken_no_archive.bplist", plistlib.dumps(["a", "b"], fmt=plistlib.FMT_BINARY))

# Arrays nested 100 deep around one literal.
a = Archive()
inner = a.add("deep")
for _ in range(100):
    inner = a.array([inner])
write("broken_nested_too_deeply.bplist", a.bytes(inner))
