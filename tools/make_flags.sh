#!/bin/bash
# Renders the national flags shipped in data/_FLAGGEN from the MIT-licensed
# "flag-icons" vector set (npm). Every flag is drawn straight from the vector
# file at 209 x 97 pixels, so it stays crisp; the screens stretch it to their
# own picture boxes anyway.
#
# Needs: npm (to fetch the set into a temporary folder, never into this
# tree) and rsvg-convert (Debian: librsvg2-bin).
# Usage: tools/make_flags.sh [path to an unpacked flag-icons package]
set -euo pipefail

VERSION=7.6.0
HERE="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$HERE/data/_FLAGGEN"
WIDTH=209
HEIGHT=97

SRC="${1:-}"
if [ -z "$SRC" ]; then
    WORK="$(mktemp -d)"
    trap 'rm -rf "$WORK"' EXIT
    npm install --silent --no-save --no-package-lock --prefix "$WORK" "flag-icons@$VERSION" >/dev/null
    SRC="$WORK/node_modules/flag-icons"
fi
[ -d "$SRC/flags/4x3" ] || { echo "no flag-icons package at $SRC" >&2; exit 1; }
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }

# code  file name (lower-case English short name, blanks as underscores)
FLAGS="
al albania
dz algeria
ad andorra
ag antigua_and_barbuda
ar argentina
am armenia
aw aruba
au australia
at austria
az azerbaijan
bs bahamas
bh bahrain
bb barbados
by belarus
be belgium
bz belize
bm bermuda
bo bolivia
ba bosnia_and_herzegovina
br brazil
bg bulgaria
ca canada
cl chile
cn china
co colombia
cr costa_rica
hr croatia
cu cuba
cw curacao
cy cyprus
cz czech_republic
dk denmark
dm dominica
do dominican_republic
ec ecuador
eg egypt
sv el_salvador
gb-eng england
ee estonia
eu european_union
fo faroe_islands
fj fiji
fi finland
fr france
ge georgia
de germany
gi gibraltar
gr greece
gl greenland
gd grenada
gt guatemala
gy guyana
ht haiti
hn honduras
hk hong_kong
hu hungary
is iceland
in india
id indonesia
ir iran
ie ireland
im isle_of_man
il israel
it italy
jm jamaica
jp japan
jo jordan
kz kazakhstan
ke kenya
xk kosovo
kw kuwait
lv latvia
lb lebanon
li liechtenstein
lt lithuania
lu luxembourg
mo macau
my malaysia
mt malta
mx mexico
md moldova
mc monaco
me montenegro
ma morocco
na namibia
nl netherlands
nz new_zealand
ni nicaragua
ng nigeria
mk north_macedonia
gb-nir northern_ireland
no norway
om oman
pk pakistan
pa panama
py paraguay
pe peru
ph philippines
pl poland
pt portugal
pr puerto_rico
qa qatar
ro romania
ru russia
kn saint_kitts_and_nevis
lc saint_lucia
vc saint_vincent_and_the_grenadines
sm san_marino
sa saudi_arabia
gb-sct scotland
rs serbia
sg singapore
sk slovakia
si slovenia
za south_africa
kr south_korea
es spain
lk sri_lanka
sr suriname
se sweden
ch switzerland
tw taiwan
th thailand
tt trinidad_and_tobago
tn tunisia
tr turkey
ua ukraine
ae united_arab_emirates
gb united_kingdom
us united_states
uy uruguay
uz uzbekistan
va vatican_city
ve venezuela
vn vietnam
gb-wls wales
zw zimbabwe
"

mkdir -p "$OUT"
rm -f "$OUT"/*.png
count=0
while read -r code name; do
    [ -n "$code" ] || continue
    rsvg-convert -w "$WIDTH" -h "$HEIGHT" -b white "$SRC/flags/4x3/$code.svg" -o "$OUT/$name.png"
    count=$((count + 1))
done <<< "$FLAGS"

cat > "$OUT/LICENSE.txt" <<TXT
National flags for the driver list (the flags folder "_FLAGGEN").

Rendered by tools/make_flags.sh at $WIDTH x $HEIGHT pixels (PNG) from the vector
set "flag-icons" version $VERSION (npm package flag-icons, the 4x3 drawings).
File names are the lower-case English short name of the country with blanks
written as underscores, for example germany.png, united_kingdom.png, spain.png.

National flags are not copyrightable designs. The vector drawings they were
rendered from are distributed under the MIT licence:

TXT
cat "$SRC/LICENSE" >> "$OUT/LICENSE.txt"
echo "$count flags written to $OUT"
