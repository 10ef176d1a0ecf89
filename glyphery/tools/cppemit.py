"""Small writers of compact C++ array initializers for the generated tables."""


def items(texts, indent="    ", width=110):
    """Initializer items, each followed by a comma, filled into lines of at most width columns."""
    lines, line = [], indent
    for item in texts:
        item += ","
        if len(line) + len(item) > width:
            lines.append(line.rstrip())
            line = indent
        line += item
    if line.strip():
        lines.append(line.rstrip())
    return "\n".join(lines)


def numbers(values, indent="    ", width=110):
    return items(("%d" % v for v in values), indent, width)


def array(ctype, name, values):
    values = list(values)
    return "extern const %s %s[%d];\nconst %s %s[%d] = {\n%s\n};\n" % (
        ctype, name, max(len(values), 1), ctype, name, max(len(values), 1), numbers(values or [0]))


def byte_string(data, indent="    ", width=100):
    """A C string literal (in pieces) holding the bytes, with octal escapes for anything that is not
    plain printable ASCII."""
    pieces, line = [], ""
    for b in data:
        if b in (0x22, 0x5C) or b == 0x3F:
            item = "\\%03o" % b
        elif 0x20 <= b < 0x7F:
            item = chr(b)
        else:
            item = "\\%03o" % b
        if len(line) + len(item) > width:
            pieces.append(indent + '"' + line + '"')
            line = ""
        line += item
    pieces.append(indent + '"' + line + '"')
    return "\n".join(pieces)
