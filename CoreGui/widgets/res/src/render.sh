#!/bin/sh
# Renders the drawings in this folder into the pictures zentrel.qrc serves, each at the size its
# drawing gives (cursors at the size their hot spot is counted in). Run by hand after changing a
# drawing (needs rsvg-convert, Debian's librsvg2-bin); the build uses the committed pictures.
set -e
cd "$(dirname "$0")"
for svg in *.svg; do
    name=${svg%.svg}
    case $name in
    cancam_logo | RotaryAxisX | RotaryAxisY | project_on_x | project_on_y) dest=../graphics ;;
    *) dest=../icons ;;
    esac
    case $name in
    concave | convex) cp "$svg" "$dest/$svg" ;; # served as drawings
    *) rsvg-convert -o "$dest/$name.png" "$svg" ;;
    esac
done
