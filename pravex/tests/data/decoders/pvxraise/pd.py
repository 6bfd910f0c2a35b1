import sigrokdecode as srd

def deeper(n):
    if n == 0:
        raise ValueError('the end of a long way down')
    return deeper(n - 1)

class Decoder(srd.Decoder):
    api_version = 3
    id = 'pvxraise'
    name = 'PvxRaise'
    longname = 'Raises an error'
    desc = 'Raises from deep inside decode().'
    license = 'gplv2+'
    inputs = ['logic']
    outputs = []
    tags = ['Util']
    channels = ({'id': 'data', 'name': 'Data', 'desc': 'Any line'},)
    annotations = (('x', 'X'),)

    def reset(self):
        pass

    def start(self):
        self.out_ann = self.register(srd.OUTPUT_ANN)

    def decode(self):
        self.wait({0: 'e'})
        deeper(40)
