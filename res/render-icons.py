#!/usr/bin/env python3
"""Renders the icons in res/icons/*.svg to the PNG files the program and the desktop use.

Qt's SVG reader is not among the build's packages and ImageMagick here has no SVG reader either, so each
drawing is turned into ImageMagick's own vector language (MVG) and rendered from that. Only the part of
SVG these icons use is understood: <g>, <path>, <rect>, <circle>, <ellipse>, <line>, <polyline> and
<polygon>, with fill, stroke, stroke-width, stroke-linecap, stroke-linejoin, stroke-dasharray,
fill-opacity, stroke-opacity, fill-rule and opacity given as attributes.

Run it from anywhere after changing an icon: python3 res/render-icons.py
"""

import pathlib
import subprocess
import sys
import xml.etree.ElementTree as ET

ICONS = pathlib.Path(__file__).resolve().parent / "icons"
SVG = "{http://www.w3.org/2000/svg}"
# The application icon in the sizes the desktop and the window use; every other icon is a 16-pixel button.
APP_ICON = "tamblin"
APP_SIZES = (16, 32, 48, 256)

STYLE = {
    "fill": "fill",
    "stroke": "stroke",
    "stroke-width": "stroke-width",
    "stroke-linecap": "stroke-linecap",
    "stroke-linejoin": "stroke-linejoin",
    "stroke-dasharray": "stroke-dasharray",
    "fill-opacity": "fill-opacity",
    "stroke-opacity": "stroke-opacity",
    "fill-rule": "fill-rule",
    "opacity": "opacity",
}


def numbers(text):
    return [float(n) for n in text.replace(",", " ").split()]


def fmt(*values):
    return ",".join(f"{v:g}" for v in values)


def primitive(element):
    tag = element.tag.removeprefix(SVG)
    a = element.attrib
    get = lambda name, default="0": float(a.get(name, default))
    if tag == "path":
        return f"path '{a['d']}'"
    if tag == "rect":
        x, y, w, h = get("x"), get("y"), get("width"), get("height")
        rx = get("rx", a.get("ry", "0"))
        if rx > 0:
            return f"roundrectangle {fmt(x, y)} {fmt(x + w, y + h)} {fmt(rx, get('ry', str(rx)))}"
        return f"rectangle {fmt(x, y)} {fmt(x + w, y + h)}"
    if tag == "circle":
        cx, cy, r = get("cx"), get("cy"), get("r")
        return f"circle {fmt(cx, cy)} {fmt(cx + r, cy)}"
    if tag == "ellipse":
        return f"ellipse {fmt(get('cx'), get('cy'))} {fmt(get('rx'), get('ry'))} 0,360"
    if tag == "line":
        return f"line {fmt(get('x1'), get('y1'))} {fmt(get('x2'), get('y2'))}"
    if tag in ("polyline", "polygon"):
        p = numbers(a["points"])
        return tag + " " + " ".join(fmt(p[i], p[i + 1]) for i in range(0, len(p), 2))
    raise ValueError(f"unsupported element <{tag}>")


def emit(element, out):
    out.append("push graphic-context")
    for attribute, keyword in STYLE.items():
        if attribute in element.attrib:
            value = element.attrib[attribute]
            if attribute == "fill-rule":
                value = {"evenodd": "evenodd", "nonzero": "nonzero"}[value]
            if attribute == "stroke-dasharray":
                value = fmt(*numbers(value))
            out.append(f"{keyword} {value}")
    if element.tag == SVG + "g":
        for child in element:
            emit(child, out)
    else:
        out.append(primitive(element))
    out.append("pop graphic-context")


def to_mvg(svg_path, size):
    root = ET.parse(svg_path).getroot()
    _, _, width, height = numbers(root.attrib["viewBox"])
    scale = size / width
    # ImageMagick puts pixel centres on whole coordinates, SVG on halves: shift by half a pixel.
    out = [
        f"viewbox 0 0 {size} {int(height * scale)}",
        f"affine {fmt(scale)} 0 0 {fmt(scale)} -0.5 -0.5",
        "fill black",
        "stroke none",
    ]
    for child in root:
        if child.tag.removeprefix(SVG) in ("title", "desc", "metadata", "defs"):
            continue
        emit(child, out)
    return "\n".join(out) + "\n"


def render(svg_path, size, png_path):
    mvg = to_mvg(svg_path, size)
    subprocess.run(
        ["convert", "-background", "none", "-size", f"{size}x{size}", "mvg:-", "-depth", "8", "-strip",
         f"PNG32:{png_path}"],
        input=mvg.encode(), check=True)


def main():
    for svg_path in sorted(ICONS.glob("*.svg")):
        if svg_path.stem == APP_ICON:
            for size in APP_SIZES:
                render(svg_path, size, ICONS / f"{APP_ICON}-{size}.png")
        else:
            render(svg_path, 16, svg_path.with_suffix(".png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
