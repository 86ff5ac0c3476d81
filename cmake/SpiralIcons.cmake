# The icons, from a frame of the program's own: the desktop's (data/) and
# the web page's favicon and manifest icons (web/).
#
# icon-frame.png is what the program itself drew at frame 1500 of 400
# points, made by
#   build/app/spiral --headless --keys '400{Enter}' --frames 1500 --screenshot data/icon-frame.png
# (the install test checks that it still does). make_icons scales the square
# of 384 pixels at (140, 0), the vortex, down to the icon sizes, and draws
# the dots it finds there as the scalable icon.
set(SPIRAL_ICON_FRAME "${PROJECT_SOURCE_DIR}/data/icon-frame.png")
set(SPIRAL_ICON_SQUARE 140 0 384)
set(SPIRAL_ICON_SIZES 48 128 256)  # as make_icons writes them
