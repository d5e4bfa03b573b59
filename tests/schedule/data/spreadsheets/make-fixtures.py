#!/usr/bin/python3
"""Writes the schedule files of tst_csv's table of real tools' files into this folder.

Each file holds the schedule of plain.csv as one tool writes it. Run it again only when the
schedule changes; the suite reads the committed files and needs none of these tools:
Python's csv module, pandas (python3-pandas) and LibreOffice (soffice --headless).
"""
import csv
import os
import shutil
import subprocess
import sys
import tempfile

import pandas

HERE = os.path.dirname(os.path.abspath(__file__))

# Field names of docs/schedule-files.md, then the block columns a spreadsheet adds.
NAMES = ["holder number", "sample id", "comment", "reference sample", "data file name",
         "element", "edge", "dark current", "tuning", "crystal", "scan type",
         "measurement mode", "block source", "standard set", "block-definition file",
         "measurement times", "number of blocks", "block unit"]
for i in range(3):
    NAMES += [f"start {i}", f"points {i}", f"delta {i}"]

COMMENT = ["# holder", "sample", "comment", "reference", "data file", "element", "edge"]

# The schedule: a cell typed over two lines, Japanese text, lines of 21, 27 and 24 fields
# (so that a spreadsheet pads the shorter ones) and a short record.
ROWS = [
    ["1", "Cu-foil", "Cu foil\n5 um", "", "cu-foil.dat", "Cu", "K", "-", "-", "-", "Quick",
     "Trans", "standard", "XAFS", "MyBlock.prm", "300", "1", "eV", "R-300", "4665",
     "0.300107"],
    None,  # an empty row
    ["3", "ゼオライト", "Cu-exchanged zeolite, fluorescence", "Cu-foil", "cu-zeolite.dat",
     "Cu", "K", "Y", "-", "-", "Step", "Fluo", "user", "XAFS", "MyBlock.prm", "1,2,1", "3",
     "eV", "8779", "20", "9", "8959", "60", "1.16667", "9029", "30", "15"],
    ["4", "Cu2O", "Cu2O in BN", "", "cu2o-kev.dat", "Cu", "K", "-", "-", "-", "Step",
     "Trans", "user", "XAFS", "MyBlock.prm", "2", "2", "keV", "8.879", "30", "0.002667",
     "8.959", "100", "0.0007"],
    ["5", "A1"],
]


def rows(with_empty=True, breaks=True):
    for r in ROWS:
        if r is None:
            if with_empty:
                yield []
        else:
            yield r if breaks else [f.replace("\n", " ") for f in r]


def write_csv(name, encoding="utf-8", breaks=True, **kw):
    with open(os.path.join(HERE, name), "w", encoding=encoding, newline="") as f:
        w = csv.writer(f, **kw)
        w.writerow(COMMENT)
        for r in rows(breaks=breaks):
            w.writerow(r)


def main():
    # The same schedule as Tolvane writes it: what every other file must load as.
    with open(os.path.join(HERE, "plain.csv"), "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        for r in rows(with_empty=False, breaks=False):
            w.writerow(r)
    write_csv("python-quote-all.csv", quoting=csv.QUOTE_ALL)      # CRLF, every field quoted
    # Old Mac line ends; Python's writer then leaves a cell's LF unquoted, so none is written.
    write_csv("python-cr.csv", breaks=False, lineterminator="\r")
    write_csv("python-cp932-lf.csv", encoding="cp932", lineterminator="\n")
    write_csv("python-cp932-crlf.csv", encoding="cp932")

    # pandas: a header row, integer columns with gaps written as floats ("60.0").
    table = [r + [None] * (len(NAMES) - len(r)) for r in rows(with_empty=False)]
    frame = pandas.DataFrame(table, columns=NAMES)
    for col in NAMES[16:]:
        if col != "block unit":
            frame[col] = pandas.to_numeric(frame[col], errors="ignore")
    frame.to_csv(os.path.join(HERE, "pandas-gaps.csv"), index=False)

    # LibreOffice: the schedule opened as a sheet and saved as CSV, which pads every row with
    # empty fields to the widest one. Filter options: separator, quote, charset, first line,
    # then (7) quote all text cells.
    soffice = shutil.which("soffice")
    if not soffice:
        sys.exit("soffice (LibreOffice) is needed")
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "sheet.csv")
        with open(source, "w", encoding="utf-8", newline="") as f:
            w = csv.writer(f, lineterminator="\n")
            w.writerow(COMMENT)
            for r in rows():
                w.writerow(r)
        outputs = {
            "libreoffice.csv": "44,34,76,1,,0,false,true,true",
            "libreoffice-quote-all.csv": "44,34,76,1,,0,true,true,true",
            "libreoffice-sjis.csv": "44,34,64,1,,0,false,true,true",
            "libreoffice-semicolon.csv": "59,34,76,1,,0,false,true,true",
            "libreoffice-tab.csv": "9,34,76,1,,0,false,true,true",
        }
        for name, options in outputs.items():
            out = os.path.join(tmp, "out")
            os.makedirs(out, exist_ok=True)
            subprocess.run([soffice, "--headless", "-env:UserInstallation=file://" + tmp + "/lo",
                            "--infilter=CSV:44,34,76,1,1/2/2/2/3/2/4/2/5/2/6/2/7/2/8/2/9/2/10/2/"
                            "11/2/12/2/13/2/14/2/15/2/16/2/18/2",
                            "--convert-to", "csv:Text - txt - csv (StarCalc):" + options,
                            "--outdir", out, source], check=True, stdout=subprocess.DEVNULL)
            shutil.move(os.path.join(out, "sheet.csv"), os.path.join(HERE, name))


if __name__ == "__main__":
    main()
