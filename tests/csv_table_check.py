"""Reads each CSV file named on the command line with Python's csv module, as a spreadsheet or
pandas.read_csv would without options: it must be one table, a header line of distinct column
names and then records of as many fields."""
import csv
import sys

for path in sys.argv[1:]:
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    if len(rows) < 2:
        sys.exit(f"{path}: fewer than two lines")
    header = rows[0]
    if len(set(header)) != len(header):
        sys.exit(f"{path}: column names repeat: {header}")
    for number, row in enumerate(rows[1:], start=2):
        if len(row) != len(header):
            sys.exit(f"{path}: line {number} has {len(row)} fields, the header {len(header)}")
print("one table each")
