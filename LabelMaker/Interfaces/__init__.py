# Quorvi.LabelMaker.Interfaces: IPlacement and Coordinate import each other, and only importing
# IPlacement first loads both; so the package loads it before any of its modules.
from . import IPlacement
