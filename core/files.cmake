# The file layer: recovery loop, record positions, printer output, write units.
# (files.cpp itself is listed in orx_core.)
