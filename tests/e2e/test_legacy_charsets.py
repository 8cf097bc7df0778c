"""Names, echoed text and reports reach the terminal as its character set reads
them: in a legacy locale no byte that set takes for a control (C1, 0x9B being
CSI) and none that makes no character is written raw, and in UTF-8 neither are
the characters that show nothing."""
import os
import unicodedata
import unittest

from harness import WINDOWS, TreeCase, arg_path, local, run

OLD = local(2001, 1, 1)
# U+201B, U+201D and U+201C end in 0x9B, 0x9D and 0x9C: CSI, OSC and ST to a
# Latin-1 terminal. Then the characters of no width, a bare C1 byte, a letter.
NAMES = [
    "\u201b2J\u201dtitle\u201c".encode(),
    "a\u200bb\u200c\u200d\u2060\ufeff".encode(),
    b"raw\x9b2J",
    "caf\u00e9".encode(),
]
ZERO_WIDTH = {0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF}

# (locale, Python's codec for its character set, whether single-byte)
LOCALES = [
    ("C", "ascii", True),
    ("en_US.ISO-8859-1", "latin-1", True),
    ("ru_RU.KOI8-R", "koi8_r", True),
    ("ja_JP.EUC-JP", "euc_jp", False),
    ("zh_CN.GB18030", "gb18030", False),
    ("zh_TW.Big5", "big5", False),
    ("de_DE.UTF-8", "utf-8", False),
]


class LegacyCharsets(TreeCase):
    def setUp(self):
        super().setUp()
        if WINDOWS:
            self.skipTest("a POSIX locale's character set")
        self.top = self.path("t")
        for name in NAMES:
            os.makedirs(os.path.join(os.fsencode(self.top), name, b"sub"))

    def assertOnlyText(self, data, codec, single_byte):
        if single_byte:
            self.assertFalse(any(0x80 <= b <= 0x9F for b in data), data)
        try:
            text = data.decode(codec)
        except UnicodeDecodeError as error:
            self.fail("a byte that makes no character in %s: %s in %r" % (codec, error, data))
        unshown = [c for c in text if c not in "\n" and (unicodedata.category(c) == "Cc" or ord(c) in ZERO_WIDTH)]
        self.assertEqual(unshown, [], data)

    def test_listing_reports_and_echoes(self):
        top = arg_path(self.top)
        names = [os.fsdecode(name) for name in NAMES]  # given back as the same bytes
        runs = [
            [top, "/S", "/L"],                                                # names on stdout
            *[[os.path.join(top, name, "gone"), "/L"] for name in names],  # on stderr
            *[[top, name] for name in names],                                 # echoed timestamps
        ]
        for locale, codec, single_byte in LOCALES:
            for args in runs:
                with self.subTest(locale=locale, args=args[0][-12:]):
                    r = run(args, locale=locale)
                    self.assertTrue(r.out or r.err)
                    self.assertOnlyText(r.out, codec, single_byte)
                    self.assertOnlyText(r.err, codec, single_byte)


if __name__ == "__main__":
    unittest.main()
