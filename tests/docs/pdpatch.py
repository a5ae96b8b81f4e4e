"""Reading a Pd patch as the tests need it."""
import re


def top_level(path):
    """The top level's boxes (their text) and connections of a patch."""
    text = open(path).read()
    records = [r.strip() for r in re.split(r"(?<!\\);\n", text) if r.strip()]
    boxes, connections, depth = [], [], 0
    for record in records[1:]:
        if record.startswith("#N canvas"):
            depth += 1
        elif record.startswith("#X restore"):
            depth -= 1
            if depth == 0:
                boxes.append(record)
        elif depth == 0 and record.startswith("#X connect"):
            connections.append(tuple(int(v) for v in record.split()[2:6]))
        elif depth == 0 and re.match(r"#X (obj|msg|text|floatatom|symbolatom|listbox)", record):
            boxes.append(record)
    return boxes, connections
