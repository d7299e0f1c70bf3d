#!/usr/bin/env python3
"""Writes a Designer form from its table and focus chain (the cut settings editors, the preferences dialog).

    make_form.py CutSettingEdit.tsv CutSettingEdit.taborder ../CutSettingEdit.ui
    make_form.py --check ...   (exit 1 when the form file differs from what the tables give)
"""
import sys
import xml.sax.saxutils as sx

STRING_PROPS = {"text", "toolTip", "title", "windowTitle", "suffix", "prefix", "statusTip", "placeholderText"}
SIZE_PROPS = {"minimumSize", "maximumSize", "iconSize", "sizeHint", "baseSize"}
DOUBLE_BOX_PROPS = {"minimum", "maximum", "singleStep", "value"}
LAYOUT_ATTRS = {"stretch", "columnstretch", "rowstretch"}
ALIGN = {
    "@R": "Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter",
    "@L": "Qt::AlignLeading|Qt::AlignLeft|Qt::AlignVCenter",
    "@C": "Qt::AlignCenter",
}
# The program's own widget classes a form may use: base class and header.
CUSTOM_WIDGETS = {
    "QNumEntry": ("QAbstractSpinBox", "QNumEntry.h"),
    "QZTFontComboBox": ("QComboBox", "QZTFontComboBox.h"),
    "VerticalScrollArea": ("QScrollArea", "VerticalScrollArea.h"),
}
# Named palettes: roles and colours in every colour group.
PALETTES = {"frColor": [("Base", (255, 255, 255)), ("Window", (170, 85, 0))]}


class Node:
    def __init__(self, name, cls, parent, cell, props, line):
        self.name, self.cls, self.parent, self.cell = name, cls, parent, cell
        self.props, self.line, self.children = props, line, []


def fail(msg):
    sys.stderr.write(msg + "\n")
    sys.exit(1)


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            out.append({"n": "\n", "t": "\t"}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def is_layout(cls):
    return cls.endswith("Layout")


def expand(cell, where):
    """One table cell to a list of (name, value, translatable, attribute)."""
    if cell in ALIGN:
        return [("alignment", ALIGN[cell], True, False)]
    if cell == "rtl":
        return [("layoutDirection", "Qt::RightToLeft", True, False)]
    if "=" not in cell:
        fail("%s: property without a value: %s" % (where, cell))
    name, value = cell.split("=", 1)
    translatable, attribute = True, False
    if name.startswith("notr:"):
        translatable, name = False, name[5:]
    elif name.startswith("attr:"):
        attribute, name = True, name[5:]
    value = "" if value == '""' else unescape(value)
    if name == "range":
        lo, hi = value.split("..")
        return [("minimum", lo, True, False), ("maximum", hi, True, False)]
    if name == "margins":
        parts = value.split(",")
        if len(parts) == 1:
            parts = parts * 4
        return [(n, v, True, False) for n, v in
                zip(("leftMargin", "topMargin", "rightMargin", "bottomMargin"), parts) if v != "-1"]
    return [(name, value, translatable, attribute)]


def read_table(path):
    nodes, index = [], {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.split("\t")
            where = "%s:%d" % (path, number)
            if len(cells) < 2 or not cells[0] or not cells[1]:
                fail(where + ": a row needs an object and a class")
            props = []
            for c in cells[4:]:
                if c:
                    props.extend(expand(c, where))
            node = Node(cells[0], cells[1], cells[2] if len(cells) > 2 else "",
                        cells[3] if len(cells) > 3 else "", props, number)
            if node.name in index:
                fail("%s: object %s appears twice" % (where, node.name))
            if nodes:
                if node.parent not in index:
                    fail("%s: unknown parent %s" % (where, node.parent))
                parent = nodes[index[node.parent]]
                if (parent.cls == "QGridLayout") != bool(node.cell):
                    fail(where + ": a grid cell is given exactly for the items of a grid")
                parent.children.append(node)
            elif node.parent:
                fail(where + ": the first row is the dialog")
            index[node.name] = len(nodes)
            nodes.append(node)
    return nodes, index


def read_taborder(path, index):
    order = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            name = raw.strip()
            if not name or name.startswith("#"):
                continue
            if name not in index:
                fail("%s:%d: unknown widget %s" % (path, number, name))
            order.append(name)
    return order


class Writer:
    def __init__(self):
        self.out = ['<?xml version="1.0" encoding="UTF-8"?>', '<ui version="4.0">']
        self.depth = 1
        self.groups = []
        self.custom = []

    def line(self, text):
        self.out.append(" " * self.depth + text)

    def open(self, text):
        self.line(text)
        self.depth += 1

    def close(self, tag):
        self.depth -= 1
        self.line("</%s>" % tag)

    def string(self, text, translatable):
        notr = "" if translatable else ' notr="true"'
        if text == "":
            return "<string%s/>" % notr
        return "<string%s>%s</string>" % (notr, sx.escape(text))

    def value(self, node, name, value, translatable):
        if name in STRING_PROPS or name == "styleSheet":
            return self.string(value, translatable and name != "styleSheet")
        if name in SIZE_PROPS:
            w, h = value.split("x")
            return "<size><width>%s</width><height>%s</height></size>" % (w, h)
        if name == "geometry":
            x, y, w, h = value.split(",")
            return "<rect><x>%s</x><y>%s</y><width>%s</width><height>%s</height></rect>" % (x, y, w, h)
        if name == "sizePolicy":
            h, v = value.split(",")
            return ('<sizepolicy hsizetype="%s" vsizetype="%s"><horstretch>0</horstretch>'
                    '<verstretch>0</verstretch></sizepolicy>' % (h.split("::")[-1], v.split("::")[-1]))
        if name == "font":
            parts = value.split(",")
            inner = "<pointsize>%s</pointsize>" % parts[0]
            if "bold" in parts[1:]:
                inner += "<weight>75</weight><bold>true</bold>"
            return "<font>%s</font>" % inner
        if name == "icon":
            return "<iconset><normaloff>%s</normaloff></iconset>" % value
        if name == "pixmap":
            return "<pixmap>%s</pixmap>" % value
        if value in ("true", "false"):
            return "<bool>%s</bool>" % value
        if "|" in value:
            return "<set>%s</set>" % value
        if "::" in value:
            return "<enum>%s</enum>" % value
        if node.cls == "QDoubleSpinBox" and name in DOUBLE_BOX_PROPS:
            return "<double>%s</double>" % value
        try:
            int(value)
            return "<number>%s</number>" % value
        except ValueError:
            pass
        try:
            float(value)
            return "<double>%s</double>" % value
        except ValueError:
            return "<cstring>%s</cstring>" % sx.escape(value)

    def palette(self, key):
        self.open("<palette>")
        for group in ("active", "inactive", "disabled"):
            self.open("<%s>" % group)
            for role, (r, g, b) in PALETTES[key]:
                self.line('<colorrole role="%s"><brush brushstyle="SolidPattern"><color alpha="255">'
                          '<red>%d</red><green>%d</green><blue>%d</blue></color></brush></colorrole>'
                          % (role, r, g, b))
            self.close(group)
        self.close("palette")

    def properties(self, node):
        for name, value, translatable, attribute in node.props:
            if name in LAYOUT_ATTRS or name == "items":
                continue
            if name == "group":
                if value not in self.groups:
                    self.groups.append(value)
                self.line('<attribute name="buttonGroup"><string notr="true">%s</string></attribute>' % value)
                continue
            tag = "attribute" if attribute else "property"
            if name == "palette":
                self.open('<property name="palette">')
                self.palette(value)
                self.close("property")
                continue
            self.line('<%s name="%s">%s</%s>' % (tag, name, self.value(node, name, value, translatable), tag))

    def widget(self, node):
        if node.cls == "line":
            self.open('<widget class="QFrame" name="%s">' % node.name)
            self.line('<property name="frameShape"><enum>QFrame::HLine</enum></property>')
            self.line('<property name="frameShadow"><enum>QFrame::Sunken</enum></property>')
            self.close("widget")
            return
        if node.cls in CUSTOM_WIDGETS and node.cls not in self.custom:
            self.custom.append(node.cls)
        self.open('<widget class="%s" name="%s">' % (node.cls, node.name))
        self.properties(node)
        for name, value, _, _ in node.props:
            if name == "items":
                for text in value.split(";"):
                    self.line('<item><property name="text">%s</property></item>' % self.string(text, True))
        for child in node.children:
            if is_layout(child.cls):
                self.layout(child)
            else:
                self.widget(child)
        self.close("widget")

    def layout(self, node):
        attrs = "".join(' %s="%s"' % (n, v) for n, v, _, _ in node.props if n in LAYOUT_ATTRS)
        self.open('<layout class="%s" name="%s"%s>' % (node.cls, node.name, attrs))
        self.properties(node)
        for child in node.children:
            cell = ""
            if child.cell:
                parts = child.cell.split(",")
                cell = "".join(' %s="%s"' % (n, v.strip()) for n, v in
                               zip(("row", "column", "rowspan", "colspan"), parts))
            self.open("<item%s>" % cell)
            if child.cls == "spacer":
                self.open('<spacer name="%s">' % child.name)
                self.properties(child)
                self.close("spacer")
            elif is_layout(child.cls):
                self.layout(child)
            else:
                self.widget(child)
            self.close("item")
        self.close("layout")

    def form(self, nodes, taborder):
        dialog = nodes[0]
        self.line("<class>%s</class>" % dialog.name)
        self.widget(dialog)
        if self.custom:
            self.open("<customwidgets>")
            for cls in self.custom:
                base, header = CUSTOM_WIDGETS[cls]
                self.open("<customwidget>")
                self.line("<class>%s</class>" % cls)
                self.line("<extends>%s</extends>" % base)
                self.line("<header>%s</header>" % header)
                self.close("customwidget")
            self.close("customwidgets")
        self.open("<tabstops>")
        for name in taborder:
            self.line("<tabstop>%s</tabstop>" % name)
        self.close("tabstops")
        self.line("<resources/>")
        # A wizard has no button box of its own.
        if any(n.name == "buttonBox" for n in nodes):
            self.open("<connections>")
            for signal, slot in (("accepted()", "accept()"), ("rejected()", "reject()")):
                self.open("<connection>")
                self.line("<sender>buttonBox</sender>")
                self.line("<signal>%s</signal>" % signal)
                self.line("<receiver>%s</receiver>" % dialog.name)
                self.line("<slot>%s</slot>" % slot)
                self.close("connection")
            self.close("connections")
        if self.groups:
            self.open("<buttongroups>")
            for group in self.groups:
                self.line('<buttongroup name="%s"/>' % group)
            self.close("buttongroups")
        self.depth -= 1
        self.line("</ui>")
        return "\n".join(self.out) + "\n"


def main(argv):
    check = argv[1:2] == ["--check"]
    args = argv[2:] if check else argv[1:]
    if len(args) != 3:
        fail(__doc__)
    nodes, index = read_table(args[0])
    text = Writer().form(nodes, read_taborder(args[1], index))
    if check:
        with open(args[2], encoding="utf-8") as f:
            if f.read() != text:
                fail("%s is not what its tables give; run make_form.py" % args[2])
        return
    with open(args[2] + ".new", "w", encoding="utf-8") as f:
        f.write(text)
    import os
    os.replace(args[2] + ".new", args[2])


if __name__ == "__main__":
    main(sys.argv)
