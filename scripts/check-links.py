#!/usr/bin/env python3
"""Every relative link and image of README.md and docs/ leads somewhere.

python3 scripts/check-links.py [ROOT]: fails, naming the page and its line,
on a link to a file that does not exist, on an anchor that no heading of
its page makes, and on a screenshot in docs/screenshots/ that no page
shows. Web links are not followed (no network in CI)."""

import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))

pages = [os.path.join(root, "README.md")]
for folder, _, files in os.walk(os.path.join(root, "docs")):
    pages += [os.path.join(folder, name) for name in sorted(files) if name.endswith(".md")]

link = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
fence = re.compile(r"^\s*(```|~~~)")
code_span = re.compile(r"(`+).+?\1")


def lines_outside_code(path):
    inside = False
    with open(path, encoding="utf-8") as page:
        for number, line in enumerate(page, 1):
            if fence.match(line):
                inside = not inside
                continue
            if not inside and not line.startswith("    "):
                yield number, code_span.sub("", line)


def anchors(path, cache={}):
    """The anchors a page's headings make, as the forge renders them."""
    if path not in cache:
        made = set()
        seen = {}
        for _, line in lines_outside_code(path):
            heading = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
            if not heading:
                continue
            text = re.sub(r"[`*_]|\[([^\]]*)\]\([^)]*\)", r"\1", heading.group(1)).strip().lower()
            slug = re.sub(r"[^\w\- ]", "", text).replace(" ", "-")
            count = seen.get(slug, 0)
            seen[slug] = count + 1
            made.add(slug if count == 0 else f"{slug}-{count}")
        cache[path] = made
    return cache[path]


problems = []
shown = set()
for page in pages:
    name = os.path.relpath(page, root)
    for number, line in lines_outside_code(page):
        for target in link.findall(line):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                continue
            path, _, anchor = target.partition("#")
            resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            if not os.path.exists(resolved):
                problems.append(f"{name}:{number}: {target}: no such file")
                continue
            shown.add(resolved)
            if anchor and resolved.endswith(".md") and anchor not in anchors(resolved):
                problems.append(f"{name}:{number}: {target}: no heading makes #{anchor}")

screenshots = os.path.join(root, "docs", "screenshots")
if os.path.isdir(screenshots):
    for image in sorted(os.listdir(screenshots)):
        if os.path.join(screenshots, image) not in shown:
            problems.append(f"docs/screenshots/{image}: shown by no page")

for problem in problems:
    print(problem)
print(f"{len(pages)} pages read, {len(problems)} broken" if problems else f"{len(pages)} pages read, every link leads somewhere")
sys.exit(1 if problems else 0)
