'''
Raises from deep inside its decode(), for tests of how a decoder's error is shown.
'''
from .pd import Decoder
