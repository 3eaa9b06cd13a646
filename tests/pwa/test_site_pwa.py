#!/usr/bin/env python3
"""The site's last step (web/pwa/site_pwa.cmake) on a small site of its own:
the manifest a browser installs from, the icons it names, and the service
worker's list and version.

    test_site_pwa.py <source folder> <cmake> <rsvg-convert>
"""
import json
import re
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE, CMAKE, RSVG_CONVERT = (Path(sys.argv[1]), sys.argv[2], sys.argv[3])
WORKER = "service-worker.js"


def finish_site(site):
    subprocess.run(
        [CMAKE, f"-DSITE={site}", f"-DRSVG_CONVERT={RSVG_CONVERT}", "-P",
         str(SOURCE / "web/pwa/site_pwa.cmake")],
        check=True, stdout=subprocess.DEVNULL)
    worker = (site / WORKER).read_text()
    version = re.search(r'const SITE_VERSION = "([0-9a-f]+)";', worker).group(1)
    files = json.loads(re.search(r"const SITE_FILES = (\[.*\]);", worker).group(1))
    return version, files


def png_size(path):
    head = path.read_bytes()[:24]
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path
    return struct.unpack(">II", head[16:24])


class SitePwaTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="diary98-site-")
        self.site = Path(self.folder.name)
        (self.site / "index.html").write_text("<!doctype html><title>diary</title>\n")
        (self.site / "diary98.wasm").write_bytes(b"\0asm\1\0\0\0")
        (self.site / "glyphs").mkdir()
        (self.site / "glyphs/glyphs.bin").write_bytes(bytes(range(256)))

    def tearDown(self):
        self.folder.cleanup()

    def test_manifest_installs_the_diary_standalone_with_its_icons(self):
        finish_site(self.site)
        manifest = json.loads((self.site / "manifest.webmanifest").read_text(encoding="utf-8"))
        self.assertEqual(manifest["name"], "育児日記＆基礎体温")
        self.assertTrue(manifest["short_name"])
        self.assertEqual(manifest["display"], "standalone")
        self.assertEqual(manifest["start_url"], "./")
        self.assertEqual(manifest["scope"], "./")
        sizes = set()
        for icon in manifest["icons"]:
            with self.subTest(icon=icon["src"]):
                self.assertEqual(icon["type"], "image/png")
                width, height = png_size(self.site / icon["src"])
                self.assertEqual(icon["sizes"], f"{width}x{height}")
                sizes.add(width)
        # What a browser asks for before it offers to install the site.
        self.assertLessEqual({192, 512}, sizes)
        self.assertEqual(png_size(self.site / "icons/diary98-180.png"), (180, 180))

    def test_worker_keeps_every_file_of_the_site_and_the_folder_itself(self):
        _, files = finish_site(self.site)
        on_disk = {str(p.relative_to(self.site)) for p in self.site.rglob("*") if p.is_file()}
        self.assertEqual(set(files), (on_disk - {WORKER}) | {"./"})
        self.assertEqual(len(files), len(set(files)))
        for made in ("manifest.webmanifest", "touch_keys.json", "icons/diary98-192.png"):
            self.assertIn(made, files)

    def test_version_changes_with_any_file_and_only_then(self):
        first, _ = finish_site(self.site)
        again, _ = finish_site(self.site)
        self.assertEqual(first, again, "the same site, built twice")
        data = bytearray((self.site / "glyphs/glyphs.bin").read_bytes())
        data[100] ^= 1
        (self.site / "glyphs/glyphs.bin").write_bytes(bytes(data))
        changed, _ = finish_site(self.site)
        self.assertNotEqual(changed, first, "one bit of one file")
        (self.site / "glyphs/more.bin").write_bytes(b"")
        added, files = finish_site(self.site)
        self.assertNotEqual(added, changed, "an empty file added")
        self.assertIn("glyphs/more.bin", files)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
