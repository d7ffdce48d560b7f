# The kit package loads Helpers first, whichever of its modules is imported.
from . import Helpers

FIRST = "Helpers"
