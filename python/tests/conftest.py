# The tests import the package from this source tree, with the library from
# TARVEX_LIBRARY (scripts/lanes/40-python.sh sets it to the build's library);
# with TARVEX_TEST_INSTALLED set they import the package as installed
# (scripts/lanes/41-pip.sh), which loads the library packed inside it.
import os
import sys

if not os.environ.get("TARVEX_TEST_INSTALLED"):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
