#!/usr/bin/env python3
"""Generates everything that depends on the routine tables (*.api).

One table per library file; one routine per line:
    name(param, param, ...)
with each param written as
    [in|out|inout] TYPE Name            scalar (in: by value, out/inout: pointer)
    [in|out|inout] TYPE Name[16]        array of fixed length
    [in|out|inout] TYPE Name[Count]     array whose length is argument Count
    [in|out|inout] TYPE Name[Count+1]   ... plus one
    str Name                            8-bit string in
    out text Name[Size]                 caller's char buffer of Size bytes
    cb Name                             callback (card, node/axis)
    cbcard Name                         callback (32-bit card number), the
                                        digital-I/O library's interrupt callback
TYPE is i16, u16, i32, u32 or f64.  '#' starts a comment.

Outputs (mode):
    desc OUT.c            run-time description table
    header OUT.h          C header an application can compile against
    ids OUT.h             routine id constants
    standin FILE OUT.c    forwarding stand-in library for one file
    binding OUT.h OUT.cpp Quillon's by-name binding
"""
import os
import re
import sys

KINDS = {"u8": ("CARDAPI_U8", "uint8_t"), "i16": ("CARDAPI_I16", "int16_t"), "u16": ("CARDAPI_U16", "uint16_t"),
         "i32": ("CARDAPI_I32", "int32_t"), "u32": ("CARDAPI_U32", "uint32_t"),
         "f64": ("CARDAPI_F64", "double"), "str": ("CARDAPI_STR", "const char"),
         "text": ("CARDAPI_TEXT", "char"), "cb": ("CARDAPI_CB", "cardapi_callback"),
         "cbcard": ("CARDAPI_CB_CARD", "cardapi_card_callback")}
CALLBACKS = ("cb", "cbcard")
DIRS = {"in": "CARDAPI_IN", "out": "CARDAPI_OUT", "inout": "CARDAPI_INOUT"}
PARAM_RE = re.compile(r"^(?:(in|out|inout)\s+)?(\w+)\s+(\w+)(?:\[\s*(\w+)\s*(?:\+\s*(\d+))?\s*\])?$")
LINE_RE = re.compile(r"^(void\s+)?(\w+)\s*\((.*)\)\s*$")


class Param:
    def __init__(self, text, where):
        m = PARAM_RE.match(text.strip())
        if not m:
            sys.exit(f"{where}: cannot read parameter '{text}'")
        self.dir, self.kind, self.name, self.len, self.add = m.groups()
        self.dir = self.dir or "in"
        if self.kind not in KINDS:
            sys.exit(f"{where}: unknown type '{self.kind}'")
        self.is_array = self.len is not None
        self.add = int(self.add or 0)
        if self.kind == "str" and (self.dir != "in" or self.is_array):
            sys.exit(f"{where}: str is an input scalar")
        if self.kind == "text" and not (self.is_array and self.dir == "out"):
            sys.exit(f"{where}: text must be 'out text Name[Size]'")
        if self.kind in CALLBACKS and (self.dir != "in" or self.is_array):
            sys.exit(f"{where}: {self.kind} is an input scalar")

    @property
    def by_value(self):
        return (self.dir == "in" and not self.is_array and self.kind != "str") or self.kind in CALLBACKS

    def c_type(self):
        d = self.c_decl()
        return d[: len(d) - len(self.name)].rstrip()

    def c_decl(self):
        base = KINDS[self.kind][1]
        if self.kind in CALLBACKS:
            return f"{base} {self.name}"
        if self.kind == "str":
            return f"const char *{self.name}"
        if self.by_value:
            return f"{base} {self.name}"
        const = "const " if self.dir == "in" else ""
        return f"{const}{base} *{self.name}"


class Routine:
    def __init__(self, name, params, file, rid, void=False):
        self.name, self.params, self.file, self.id, self.void = name, params, file, rid, void
        names = [p.name for p in params]
        for p in params:
            p.len_param = -1
            p.fixed = 0
            if p.is_array:
                if p.len.isdigit():
                    p.fixed = int(p.len)
                elif p.len in names:
                    p.len_param = names.index(p.len)
                    lp = params[p.len_param]
                    if lp.is_array or lp.kind not in ("u8", "i16", "u16", "i32", "u32") or lp.dir != "in":
                        sys.exit(f"{name}: length {p.len} must be an integer input")
                else:
                    sys.exit(f"{name}: unknown length '{p.len}'")

    def proto(self):
        args = ", ".join(p.c_decl() for p in self.params) or "void"
        result = "void" if self.void else "int16_t"
        return f"{result} {self.name}({args})"


def read_tables(paths):
    routines, seen = [], set()
    for path in sorted(paths):
        file = os.path.splitext(os.path.basename(path))[0]
        with open(path, encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                line = line.split("#", 1)[0].strip()
                if not line:
                    continue
                m = LINE_RE.match(line)
                if not m:
                    sys.exit(f"{path}:{n}: cannot read '{line}'")
                void, name, body = m.groups()
                if name in seen:
                    sys.exit(f"{path}:{n}: {name} declared twice")
                seen.add(name)
                ps = [Param(t, f"{path}:{n}") for t in body.split(",") if t.strip()] if body.strip() else []
                routines.append(Routine(name, ps, file, len(routines), bool(void)))
    return routines


def write(path, text):
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


GEN = "/* Generated from the routine tables by cardapi_gen.py; do not edit. */\n"


def gen_desc(rs):
    out = [GEN, '#include "cardapi/desc.h"\n#include <string.h>\n']
    for r in rs:
        if not r.params:
            continue
        out.append(f"static const cardapi_param p_{r.id}[] = {{")
        for p in r.params:
            out.append(f'    {{"{p.name}", {KINDS[p.kind][0]}, {DIRS[p.dir]}, {int(p.is_array)}, '
                       f"{p.len_param}, {p.fixed}, {p.add}}},")
        out.append("};")
    out.append("const cardapi_routine cardapi_routines[] = {")
    for r in rs:
        ps = f"p_{r.id}" if r.params else "0"
        out.append(f'    {{"{r.name}", "{r.file}", {len(r.params)}, {int(r.void)}, {ps}}},')
    out.append("};")
    out.append(f"const int cardapi_routine_count = {len(rs)};")
    order = sorted(rs, key=lambda r: r.name)
    out.append("static const int by_name[] = {" + ", ".join(str(r.id) for r in order) + "};")
    out.append("""
int cardapi_find(const char *name)
{
    int lo = 0, hi = cardapi_routine_count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = strcmp(cardapi_routines[by_name[mid]].name, name);
        if (c == 0)
            return by_name[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

int cardapi_elem_size(int kind)
{
    switch (kind) {
    case CARDAPI_I16:
    case CARDAPI_U16:
        return 2;
    case CARDAPI_I32:
    case CARDAPI_U32:
        return 4;
    case CARDAPI_F64:
        return 8;
    case CARDAPI_TEXT:
    case CARDAPI_U8:
        return 1;
    default:
        return 0;
    }
}

int cardapi_by_value(const cardapi_param *p)
{
    return cardapi_is_callback(p->kind) || (p->dir == CARDAPI_IN && !p->is_array && p->kind != CARDAPI_STR);
}
""")
    return "\n".join(out)


def gen_ids(rs):
    out = [GEN, "#ifndef CARDAPI_IDS_H\n#define CARDAPI_IDS_H\nenum cardapi_id {"]
    out += [f"    CARDAPI_ID_{r.name} = {r.id}," for r in rs]
    out.append(f"    CARDAPI_ID_COUNT = {len(rs)}\n}};\n#endif")
    return "\n".join(out) + "\n"


def gen_header(rs, files):
    out = [GEN, "/* Card-library routines as an application calls them. Every routine returns a\n"
           " * 16-bit status, 0 = success. Arrays are passed as a pointer to their first element. */",
           "#ifndef CARDAPI_H\n#define CARDAPI_H\n#include <stdint.h>\n",
           "#ifdef __cplusplus\nextern \"C\" {\n#endif\n",
           "typedef void (*cardapi_callback)(int16_t card, int16_t source);\n"]
    file = None
    for r in sorted(rs, key=lambda r: (r.file, r.id)):
        if r.file not in files:
            continue
        if r.file != file:
            file = r.file
            out.append(f"\n/* library file {file} */")
        out.append(r.proto() + ";")
    out.append("\n#ifdef __cplusplus\n}\n#endif\n#endif")
    return "\n".join(out) + "\n"


def arg_ptrs(r):
    items = []
    for p in r.params:
        if p.by_value:
            items.append(f"(void *)&{p.name}")
        else:
            items.append(f"(void *){p.name}")
    return items


def gen_standin(rs, file):
    out = [GEN, '#include <stdint.h>\n#include "cardapi/desc.h"\n#include "cardapi_ids.h"\n',
           "int16_t cardsim_forward(int id, void *const *args);\n",
           '#define EXPORT __attribute__((visibility("default")))\n',
           f'__attribute__((visibility("hidden"))) const char cardsim_library_file[] = "{file}";\n']
    for r in rs:
        if r.file != file:
            continue
        ptrs = arg_ptrs(r)
        out.append(f"EXPORT {r.proto()}\n{{")
        ret = "" if r.void else "return "
        if ptrs:
            out.append("    void *const a[] = {" + ", ".join(ptrs) + "};")
            out.append(f"    {ret}cardsim_forward(CARDAPI_ID_{r.name}, a);")
        else:
            out.append(f"    {ret}cardsim_forward(CARDAPI_ID_{r.name}, 0);")
        out.append("}\n")
    return "\n".join(out)


def gen_binding(rs):
    h = [GEN, "#pragma once\n#include <cstdint>\n#include \"cardapi/desc.h\"\n",
         "// Every card-library routine, bound by name from its library file at its first call.",
         "namespace cardlib {\n"]
    c = [GEN, '#include "cardlib_calls.h"\n#include "cardlibs/binding.h"\n#include "cardapi_ids.h"\n',
         "namespace cardlib {\n"]
    for r in rs:
        h.append(r.proto() + ";")
        ptrs = arg_ptrs(r)
        types = ", ".join(p.c_type() for p in r.params)
        c.append(r.proto() + "\n{")
        c.append(f"    using Fn = {'void' if r.void else 'int16_t'} (*)({types});")
        c.append("    void *const a[] = {" + (", ".join(ptrs) if ptrs else "nullptr") + "};")
        c.append(f"    CallScope s(CARDAPI_ID_{r.name}, a);")
        c.append("    if (!s.fn)\n        s.missing();")
        call = "reinterpret_cast<Fn>(s.fn)(" + ", ".join(p.name for p in r.params) + ")"
        if r.void:
            c.append(f"    {call};\n    s.done(0);")
        else:
            c.append(f"    return s.done({call});")
        c.append("}\n")
    h.append("\n} // namespace cardlib")
    c.append("} // namespace cardlib")
    return "\n".join(h) + "\n", "\n".join(c) + "\n"


def main():
    argv = sys.argv[1:]
    if "--" not in argv:
        sys.exit(__doc__)
    k = argv.index("--")
    tables, cmd = argv[:k], argv[k + 1:]
    rs = read_tables(tables)
    mode = cmd[0]
    if mode == "desc":
        write(cmd[1], gen_desc(rs))
    elif mode == "ids":
        write(cmd[1], gen_ids(rs))
    elif mode == "header":
        write(cmd[1], gen_header(rs, cmd[2:]))
    elif mode == "standin":
        write(cmd[2], gen_standin(rs, cmd[1]))
    elif mode == "binding":
        hh, cc = gen_binding(rs)
        write(cmd[1], hh)
        write(cmd[2], cc)
    else:
        sys.exit(f"unknown mode {mode}")


if __name__ == "__main__":
    main()
