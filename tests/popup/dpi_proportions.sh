#!/bin/sh
# dpi_proportions.sh DIR DPI...
#
# Reads the measurements popup_dpi_probe left in DIR/popup-dpi-<dpi>.txt,
# prints them as a table, and checks that the popup keeps its proportions:
# each part's size over the popup's size stays within 5 % of the same ratio
# at the first DPI given (96). Exit code 0 when every ratio holds.
set -u
dir=$1
shift
files=
for dpi in "$@"; do
    f="$dir/popup-dpi-$dpi.txt"
    [ -s "$f" ] || { echo "no measurements for $dpi DPI ($f)"; exit 1; }
    files="$files $f"
done
# shellcheck disable=SC2086
cat $files | awk '
{
    for (i = 1; i <= NF; i++) { split($i, kv, "="); v[NR, kv[1]] = kv[2] }
}
function ratio(row, part, whole) { return v[row, part] / v[row, whole] }
END {
    printf "%5s %9s %12s %12s %5s %12s %12s %10s %6s\n", "DPI", "popup", "close/width", "arrow/width",
           "icon", "icon/height", "link font", "link rect", "step"
    for (r = 1; r <= NR; r++)
        printf "%5d %4dx%-4d %12.4f %12.4f %5d %12.4f %12d %5dx%-4d %6d\n", v[r, "dpi"], v[r, "popup_w"],
               v[r, "popup_h"], ratio(r, "close", "popup_w"), ratio(r, "arrow", "popup_w"), v[r, "icon"],
               ratio(r, "icon", "popup_h"), v[r, "link_font"], v[r, "link_w"], v[r, "link_h"], v[r, "step"]
    n = split("close:popup_w arrow:popup_w icon:popup_h heading:popup_h title:popup_h info:popup_h " \
              "link_font:popup_h link_w:popup_w link_h:popup_h popup_h:popup_w", checks, " ")
    bad = 0
    for (r = 2; r <= NR; r++) {
        for (c = 1; c <= n; c++) {
            split(checks[c], pw, ":")
            base = ratio(1, pw[1], pw[2])
            off = (ratio(r, pw[1], pw[2]) - base) / base
            if (off > 0.05 || off < -0.05) {
                printf "FAILED: %s/%s at %d DPI is %.1f %% off the %d-DPI ratio\n", pw[1], pw[2],
                       v[r, "dpi"], off * 100, v[1, "dpi"]
                bad = 1
            }
        }
    }
    if (!bad) print "ok: every part keeps its share of the popup"
    exit bad
}'
