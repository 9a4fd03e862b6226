#!/usr/bin/env python3
# What the independent AAF reader pyaaf2 (named by PYTHONPATH) reads from AAF files, one fact a line,
# for the AAF stand-in's and the converter's tests; and the same content written by pyaaf2 itself.
#
#   aaf_judge.py walk FILE...              every object and value of each file (pyaaf2's dump)
#   aaf_judge.py content FILE              the mobs, slots and segments, in a form both readers print
#   aaf_judge.py values FILE NAME...       the header's properties of those names
#   aaf_judge.py definitions FILE NAME...  the meta-dictionary's classes and types of those names
#   aaf_judge.py header FILE               the header's versions, identification and data definitions
#   aaf_judge.py mobvalues FILE NAME...    each mob's properties of those names
#   aaf_judge.py write DESCRIPTION FILE    writes with pyaaf2 the mobs an AAF XML description holds
#   aaf_judge.py list FILE...              nothing of pyaaf2's: only gsf's listing, below
#
# Several commands run in one start when separated by "--". A file pyaaf2 cannot read ends the script
# with its error on standard error and status 1. Every file a command names is also listed by libgsf's
# `gsf list` (once a run), a second reader of the compound file: one it does not list as a folder
# holding the header's and the meta-dictionary's storages ends the script the same way, and so does a
# missing gsf.
import contextlib
import datetime
import fractions
import io
import subprocess
import sys
import xml.etree.ElementTree as ET

import aaf2
import aaf2.mobid
import aaf2.auid


def text(value):
    """A value as the tests compare it."""
    if value is None:
        return "-"
    if isinstance(value, bool):
        return "True" if value else "False"
    if isinstance(value, aaf2.mobid.MobID):
        return value.urn
    if isinstance(value, fractions.Fraction):
        return "%d/%d" % (value.numerator, value.denominator)
    if isinstance(value, datetime.datetime):
        # pyaaf2 keeps the stored hundredths of a second as microseconds.
        return "%04d-%02d-%02d %02d:%02d:%02d.%02d" % (value.year, value.month, value.day, value.hour,
                                                      value.minute, value.second, value.microsecond)
    if isinstance(value, dict):
        return "{" + ",".join("%s=%s" % (k, text(v)) for k, v in value.items()) + "}"
    if isinstance(value, (list, tuple)):
        return "[" + ",".join(text(v) for v in value) + "]"
    if isinstance(value, (bytes, bytearray)):
        return value.hex()
    if isinstance(value, str):
        return value
    # A weak reference's target: a class, a type or a definition, by its name.
    for attribute in ("class_name", "type_name"):
        if hasattr(value, attribute):
            return str(getattr(value, attribute))
    if hasattr(value, "name") and hasattr(value, "auid"):
        return str(value.name)
    if hasattr(value, "classdef") and not isinstance(value, str):
        return "<" + value.classdef.class_name + ">"
    return str(value)


def walk(paths):
    for path in paths:
        with aaf2.open(path, "r") as f:
            with contextlib.redirect_stdout(io.StringIO()):
                f.dump()
            print("walked", path)


def kind(definition):
    """A data definition's kind of data, whichever of its standard names a writer gives it."""
    name = str(definition.name)
    return (name[len("DataDef_"):] if name.startswith("DataDef_") else name).lower()


def component(c, depth, out):
    line = "%s%s kind=%s length=%s" % ("  " * depth, c.classdef.class_name, kind(c["DataDefinition"].value),
                                       text(c.get("Length").value if c.get("Length") is not None else None))
    for name in ("StartTime", "SourceID", "SourceMobSlotID"):
        if c.get(name) is not None:
            line += " %s=%s" % (name, text(c[name].value))
    out.append(line)
    if c.get("Components") is not None:
        for part in c["Components"].value:
            component(part, depth + 1, out)


def content(path):
    out = []
    with aaf2.open(path, "r") as f:
        for mob in sorted(f.content.mobs, key=umid):
            out.append("%s %s name=%s" % (mob.classdef.class_name, umid(mob),
                                          text(mob.get("Name").value if mob.get("Name") is not None else None)))
            for slot in mob["Slots"].value:
                name = slot.get("SlotName")
                out.append("  slot %d name=%s rate=%s origin=%s" % (
                    slot["SlotID"].value, text(name.value if name is not None and name.value else None),
                    text(slot["EditRate"].value), text(slot["Origin"].value)))
                component(slot["Segment"].value, 2, out)
    print("\n".join(out))


def values(path, names):
    with aaf2.open(path, "r") as f:
        for name in names:
            p = f.header.get(name)
            print("%s=%s" % (name, text(p.value) if p is not None else "absent"))


def definitions(path, names):
    with aaf2.open(path, "r") as f:
        classes = {c.class_name: c for c in f.metadict["ClassDefinitions"].value}
        types = {t.type_name: t for t in f.metadict["TypeDefinitions"].value}
        for name in names:
            if name in classes:
                c = classes[name]
                print("class %s %s parent=%s concrete=%s" % (name, c.auid, c.parent.class_name, c["IsConcrete"].value))
                for p in sorted(c["Properties"].value if c.get("Properties") is not None else [],
                                key=lambda p: p.property_name):
                    print("  property %s %s type=%s optional=%s" % (p.property_name, p.auid, p.typedef.type_name,
                                                                   p["IsOptional"].value))
            elif name in types:
                t = types[name]
                print("type %s %s %s" % (name, t.auid, type(t).__name__))
            else:
                print("absent", name)


def header(path):
    with aaf2.open(path, "r") as f:
        h = f.header
        print("ByteOrder=%s Version=%s ObjectModelVersion=%s LastModified=%s" % (
            text(h["ByteOrder"].value), text(h["Version"].value), text(h["ObjectModelVersion"].value),
            text(h["LastModified"].value)))
        for ident in h["IdentificationList"].value:
            print("identification " + " ".join("%s=%s" % (p.name, text(p.value)) for p in ident.properties()
                                              if p.name not in ("Date", "GenerationAUID")))
        for d in sorted(f.dictionary["DataDefinitions"].value, key=lambda d: str(d.auid)):
            print("datadef %s %s" % (d.auid, d.name))


def umid(mob):
    """A mob's identifier (also of a mob of a class pyaaf2 knows only from the file)."""
    return mob["MobID"].value.urn


def mobvalues(path, names):
    with aaf2.open(path, "r") as f:
        for mob in sorted(f.content.mobs, key=umid):
            print(umid(mob) + " " + " ".join(
                "%s=%s" % (name, text(mob[name].value) if mob.get(name) is not None else "absent") for name in names))


def write(description, path):
    """The mobs of the description's content storage, made again through pyaaf2's own calls."""
    ns = {"a": "urn:x-hobrin:aaf-description"}
    tree = ET.parse(description)

    def mobid(value):
        label, length, high, mid, low, material = [part.strip() for part in value.split(",", 5)]
        groups = label.strip("[]").split(".")
        data = bytes.fromhex(groups[0] + groups[1] + groups[2] + groups[3])
        data += bytes([int(length, 16), int(high, 16), int(mid, 16), int(low, 16)])
        data += aaf2.auid.AUID(material.strip("{}")).bytes_le
        return aaf2.mobid.MobID(bytes_le=data)

    def rational(value):
        num, den = value.split(",")
        return fractions.Fraction(int(num), int(den))

    with aaf2.open(path, "w") as f:
        def segment(element):
            kind = element.find("a:DataDefinition", ns).text.strip().lower()
            length = element.find("a:Length", ns)
            length = int(length.text) if length is not None else None
            made = element.get("{urn:x-hobrin:aaf-annotations}type") or element.tag.split("}")[1]
            if made == "Sequence":
                seq = f.create.Sequence(media_kind=kind)
                for part in element.find("a:Components", ns):
                    seq.components.append(segment(part))
                seq.length = length
                return seq
            if made == "Filler":
                return f.create.Filler(media_kind=kind, length=length)
            clip = f.create.SourceClip(media_kind=kind, length=length)
            for name, convert in (("StartTime", int), ("SourceID", mobid), ("SourceMobSlotID", int)):
                found = element.find("a:" + name, ns)
                if found is not None:
                    clip[name].value = convert(found.text.strip())
            return clip

        for mobs in tree.getroot().iter("{urn:x-hobrin:aaf-description}Mobs"):
            for element in mobs:
                cls = element.tag.split("}")[1]
                mob = getattr(f.create, cls)()
                mob.mob_id = mobid(element.find("a:MobID", ns).text.strip())
                name = element.find("a:Name", ns)
                if name is not None:
                    mob.name = name.text.strip()
                for slot_element in element.find("a:Slots", ns):
                    slot = f.create.TimelineMobSlot(
                        slot_id=int(slot_element.find("a:SlotID", ns).text),
                        edit_rate=rational(slot_element.find("a:EditRate", ns).text),
                        origin=int(slot_element.find("a:Origin", ns).text))
                    slot_name = slot_element.find("a:SlotName", ns)
                    if slot_name is not None:
                        slot.name = slot_name.text.strip()
                    slot.segment = segment(slot_element.find("a:Segment", ns))
                    mob.slots.append(slot)
                f.content.mobs.append(mob)


listed = set()


def gsf_lists(path):
    """libgsf's listing of the file: the root and the AAF root's two storages, each a folder."""
    if path in listed:
        return
    listed.add(path)
    try:
        result = subprocess.run(["gsf", "list", path], capture_output=True, text=True)
    except FileNotFoundError:
        sys.exit("gsf (Debian's libgsf-bin) is needed to list " + path)
    folders = set()
    for line in result.stdout.splitlines()[1:]:
        fields = line.split(None, 2)
        if len(fields) == 3 and fields[0] == "d":
            folders.add(fields[2])
    wanted = {"*root*", "Header-2", "MetaDictionary-1"}
    if result.returncode != 0 or not wanted <= folders:
        sys.exit("gsf does not list %s as an AAF compound file (status %d):\n%s%s" %
                 (path, result.returncode, result.stdout, result.stderr))


def run(command, args):
    read(command, args)
    # After the command: the file "write" names is there only once pyaaf2 has written it.
    for path in args[1:2] if command == "write" else args if command in ("walk", "list") else args[:1]:
        gsf_lists(path)


def read(command, args):
    if command == "walk":
        walk(args)
    elif command == "content":
        content(args[0])
    elif command == "values":
        values(args[0], args[1:])
    elif command == "definitions":
        definitions(args[0], args[1:])
    elif command == "header":
        header(args[0])
    elif command == "mobvalues":
        mobvalues(args[0], args[1:])
    elif command == "write":
        write(args[0], args[1])
    elif command == "list":
        pass
    else:
        sys.exit("unknown command " + command)


def main():
    words = sys.argv[1:]
    while words:
        end = words.index("--") if "--" in words else len(words)
        run(words[0], words[1:end])
        words = words[end + 1:]


if __name__ == "__main__":
    main()
