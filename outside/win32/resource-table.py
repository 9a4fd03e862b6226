#!/usr/bin/env python3
"""Turns a resource manifest into a module's resource table (see Resources.h): its bytes (OUTPUT with
the suffix .bin) and the C++ source that links them into the module (OUTPUT).

Manifest lines (a line whose first word starts with ';' is a comment):
  <type> <id> [lang:N] <item>...
                          one resource; type is a name ("TYPE", "PIPL") or #<number>; lang:N
                          gives its language (0x0809 British English; neutral 0 without); items are
                          "text" (UTF-8 bytes, escapes \\n \\r \\0 \\" \\\\), hex:0A0B, u16be:N, u16le:N,
                          u32be:N, u32le:N, f64le:X (an IEEE double),
                          pstr:"text" (a length byte, then the text),
                          wstr:"text" (UTF-16LE, then a zero unit), align:N (zero bytes up to a
                          multiple of N from the resource's start), dib:WxHxBITS (a device-
                          independent bitmap of 8 or 24 bits with a grey ramp, and a grey palette
                          for 8 bits) and file:NAME (the bytes of a file, named relative to the
                          manifest's folder)
  icon <group> <image> <size>
                          an icon group (type 14) of one 32-bit image of size × size pixels, and
                          that image (type 3) under its own number
  string <id> [lang:N] "text"
                          one text of the string table (bundles of 16 UTF-16 counted texts, one set
                          of bundles per language; neutral 0 without)
  version <id> <language>,<codepage> <Key>:"text"...
                          the version resource (type 16): the fixed record (file version from the
                          FileVersion text's first four numbers), one string table for the
                          translation (hexadecimal numbers) holding the texts, and the translation
"""
import hashlib
import os
import re
import struct
import sys

TOKEN = re.compile(r'\w+:"(?:[^"\\]|\\.)*"|"(?:[^"\\]|\\.)*"|\S+')


def unquote(text):
    body = text[1:-1]
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c == '\\' and i + 1 < len(body):
            nxt = body[i + 1]
            out += {'n': b'\n', 'r': b'\r', '0': b'\0', '"': b'"', '\\': b'\\', 't': b'\t'}.get(nxt, nxt.encode())
            i += 2
            continue
        out += c.encode('utf-8')
        i += 1
    return bytes(out)


def dib_bytes(width, height, bits, mask_rows=0):
    """A bottom-up device-independent bitmap: the 40-byte header, a grey palette for 8 bits, then
    rows padded to 4 bytes holding a ramp; mask_rows rows of a 1-bit mask (icons) follow."""
    palette = b''.join(bytes([i, i, i, 0]) for i in range(256)) if bits == 8 else b''
    row_bytes = (width * bits // 8 + 3) & ~3
    pixels = bytearray()
    for y in range(height):
        row = bytearray()
        for x in range(width):
            level = (x * 255 // max(width - 1, 1) + y * 255 // max(height - 1, 1)) // 2
            row += bytes([level]) if bits == 8 else bytes([level] * 3 + ([255] if bits == 32 else []))
        pixels += row + b'\0' * (row_bytes - len(row))
    mask = b'\0' * (((width + 31) // 32 * 4) * mask_rows)
    header = struct.pack('<IiiHHIIiiII', 40, width, height + mask_rows, 1, bits, 0,
                         len(pixels) + len(mask), 0, 0, 256 if bits == 8 else 0, 0)
    return header + palette + bytes(pixels) + mask


def item_bytes(item, where, folder):
    if item.startswith('"'):
        return unquote(item)
    if item.startswith('wstr:'):
        return unquote(item[5:]).decode('utf-8').encode('utf-16-le') + b'\0\0'
    if item.startswith('dib:'):
        try:
            width, height, bits = (int(n) for n in item[4:].split('x'))
        except ValueError:
            sys.exit(f'{where}: dib item {item} is not WxHxBITS')
        if bits not in (8, 24) or not 0 < width <= 4096 or not 0 < height <= 4096:
            sys.exit(f'{where}: dib item {item} out of range')
        return dib_bytes(width, height, bits)
    kind, _, value = item.partition(':')
    if kind == 'file':
        try:
            with open(os.path.join(folder, value), 'rb') as data:
                return data.read()
        except OSError as error:
            sys.exit(f'{where}: {error}')
    if kind == 'hex':
        return bytes.fromhex(value)
    if kind == 'pstr':
        text = unquote(value)
        if len(text) > 255:
            sys.exit(f'{where}: pstr longer than 255 bytes')
        return bytes([len(text)]) + text
    if kind == 'f64le':
        try:
            return struct.pack('<d', float(value))
        except ValueError:
            sys.exit(f'{where}: bad number in {item}')
    formats = {'u16be': '>H', 'u16le': '<H', 'u32be': '>I', 'u32le': '<I'}
    if kind in formats:
        return struct.pack(formats[kind], int(value, 0))
    sys.exit(f'{where}: unknown item {item}')


def version_block(key, value, value_type, children):
    """One block of a version resource: lengths, type, UTF-16 key, padding, value, children."""
    body = struct.pack('<HHH', 0, 0, value_type) + key.encode('utf-16-le') + b'\0\0'
    body += b'\0' * (-len(body) % 4)
    if value is None:
        value_length = 0
    elif value_type == 1:
        units = value.encode('utf-16-le') + b'\0\0'
        value_length = len(units) // 2
        body += units
    else:
        value_length = len(value)
        body += value
    for child in children:
        body += b'\0' * (-len(body) % 4)
        body += child
    return struct.pack('<HH', len(body), value_length) + body[4:]


def version_resource(tokens, where):
    language, _, codepage = tokens[0].partition(',')
    language, codepage = int(language, 16), int(codepage, 16)
    texts = []
    for token in tokens[1:]:
        key, _, text = token.partition(':')
        if not text.startswith('"'):
            sys.exit(f'{where}: version item {token} is not Key:"text"')
        texts.append((key, unquote(text).decode('utf-8')))
    numbers = [int(n) for n in re.findall(r'\d+', dict(texts).get('FileVersion', ''))][:4]
    numbers += [0] * (4 - len(numbers))
    ms, ls = numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3]
    fixed = struct.pack('<13I', 0xFEEF04BD, 0x00010000, ms, ls, ms, ls, 0x3F, 0, 0x40004, 2, 0, 0, 0)
    strings = [version_block(key, text, 1, []) for key, text in texts]
    table = version_block(f'{language:04x}{codepage:04x}', None, 1, strings)
    string_info = version_block('StringFileInfo', None, 1, [table])
    var = version_block('Translation', struct.pack('<HH', language, codepage), 0, [])
    var_info = version_block('VarFileInfo', None, 1, [var])
    return version_block('VS_VERSION_INFO', fixed, 0, [string_info, var_info])


def main():
    manifest, output, target = sys.argv[1], sys.argv[2], sys.argv[3]
    resources = []  # (type id, type name, id, data)
    strings = {}
    with open(manifest, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            tokens = TOKEN.findall(line)
            where = f'{manifest}:{number}'
            if not tokens or tokens[0].startswith(';'):
                continue
            if tokens[0] == 'string':
                language = 0
                if tokens[2].startswith('lang:'):
                    language = int(tokens.pop(2)[5:], 0)
                    if language > 0xFFFF:
                        sys.exit(f'{where}: language above 0xFFFF')
                strings[(language, int(tokens[1], 0))] = unquote(tokens[2]).decode('utf-8')
                continue
            if tokens[0] == 'icon':
                group, image, size = (int(t, 0) for t in tokens[1:4])
                data = dib_bytes(size, size, 32, size)
                resources.append((3, None, image, data))
                entry = struct.pack('<BBBBHHIH', size & 0xFF, size & 0xFF, 0, 0, 1, 32, len(data), image)
                resources.append((14, None, group, struct.pack('<HHH', 0, 1, 1) + entry))
                continue
            if tokens[0] == 'version':
                resources.append((16, None, int(tokens[1], 0), version_resource(tokens[2:], where)))
                continue
            kind, ident = tokens[0], int(tokens[1], 0)
            items = tokens[2:]
            if ident > 0xFFFF:
                sys.exit(f'{where}: identifier above 0xFFFF')
            if items and items[0].startswith('lang:'):
                language = int(items.pop(0)[5:], 0)
                if language > 0xFFFF:
                    sys.exit(f'{where}: language above 0xFFFF')
                ident |= language << 16
            data = b''
            for item in items:
                if item.startswith('align:'):
                    data += b'\0' * (-len(data) % int(item[6:], 0))
                else:
                    data += item_bytes(item, where, os.path.dirname(manifest))
            if kind.startswith('#'):
                resources.append((int(kind[1:]), None, ident, data))
            else:
                resources.append((0, kind, ident, data))
    bundles = {}
    for (language, ident), text in strings.items():
        bundles.setdefault((language, (ident >> 4) + 1), {})[ident & 15] = text
    for (language, bundle), texts in sorted(bundles.items(), key=lambda item: (item[0][1], item[0][0])):
        data = b''
        for index in range(16):
            units = texts.get(index, '').encode('utf-16-le')
            data += struct.pack('<H', len(units) // 2) + units
        resources.append((6, None, bundle | language << 16, data))

    header = 16 + 20 * len(resources)
    blob_tail = bytearray()
    rows = b''
    for type_id, type_name, ident, data in resources:
        name_offset = 0
        if type_name is not None:
            name_offset = header + len(blob_tail)
            blob_tail += type_name.encode('ascii') + b'\0'
        data_offset = header + len(blob_tail)
        blob_tail += data
        rows += struct.pack('<IIIII', type_id, name_offset, ident, data_offset, len(data))
    total = header + len(blob_tail)
    blob = b'CVRS' + struct.pack('<III', 1, total, len(resources)) + rows + bytes(blob_tail)
    # The bytes go to a file of their own beside the source, which the assembler includes as they are:
    # a C++ literal of a table's million numbers costs the compiler seconds, the include nothing. The
    # source names the bytes' digest so that a compiler cache never reuses an object of other bytes.
    blob_path = os.path.abspath(os.path.splitext(output)[0] + '.bin')
    with open(blob_path, 'wb') as f:
        f.write(blob)
    quoted = blob_path.replace('\\', '\\\\').replace('"', '\\"')
    lines = [
        f'# {len(blob)} bytes, SHA-256 {hashlib.sha256(blob).hexdigest()}',
        '.pushsection corvane_rsrc,"a",%progbits',
        '.balign 16',
        '.globl win32_resource_table',
        '.type win32_resource_table,%object',
        'win32_resource_table:',
        f'.incbin "{quoted}"',
        '.size win32_resource_table,.-win32_resource_table',
        '.popsection',
    ]
    with open(output, 'w', encoding='utf-8') as f:
        f.write(f'// Resource table of {target}, made from its manifest at build time: the exported, default-\n'
                f'// visible symbol win32_resource_table in section corvane_rsrc holds the bytes of {os.path.basename(blob_path)}.\n')
        f.write('__asm__(\n')
        for line in lines:
            f.write('    "' + line.replace('\\', '\\\\').replace('"', '\\"') + '\\n"\n')
        f.write(');\n')


if __name__ == '__main__':
    main()
