# The tests import the package from this source tree; the library comes from
# TARVEX_LIBRARY (scripts/lanes/40-python.sh sets it to the build's library).
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
