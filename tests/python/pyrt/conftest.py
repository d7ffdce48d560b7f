import os
import sys

sys.path.insert(0, os.environ["PYRT_PROBE_PATH"])
