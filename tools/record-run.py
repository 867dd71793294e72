#!/usr/bin/env python3
"""Plays a whole game through the headless runner and writes down the script
it played, so that the script replays the same game: the whole-run tests in
tests/runner/runs/ were recorded with it. A recorded script is only the taps
and presses; run it again after a change of the rules and it plays on the
boards the new rules deal, so re-record the runs when a change of play is
meant (and say why in the commit).

  tools/record-run.py STARFALL CLOCK POLICY STEPS OUT.script

POLICY: best (largest group first), worst (smallest first), best-then-lose
(largest first until stage 6, then smallest; props only before stage 3),
lose (smallest first, nothing but taps, until the first lost stage shows).
Every few moves it uses a prop or leaves for the background and comes back;
a lost stage is continued once (paid, if the diamonds are there), then left,
and the saved game continued from the menu.
"""
import json, subprocess, sys, tempfile

from runner_bot import groups

def main(binary, clock, policy, steps, out_script):
    data = tempfile.mkdtemp()
    p = subprocess.Popen([binary, '--headless', '--script', '-', '--clock', str(clock), '--data-dir', data],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    lines = []
    def send(*cmds):
        for c in cmds:
            lines.append(c); p.stdin.write(c + '\n')
        lines.append('dump'); p.stdin.write('dump\n'); p.stdin.flush()
        return json.loads(p.stdout.readline())
    d = send('wait 3')
    moves = 0; losses = 0
    for step in range(steps):
        names = [b['name'] for b in d['buttons']]
        def has(n): return n in names
        if has('SignIn.sureClick'): d = send('press SignIn.sureClick', 'wait 1'); continue
        if has('GuoguanLayer.onQueDing'): d = send('press GuoguanLayer.onQueDing', 'wait 1'); continue
        if has('BackLayer.continueGame'):
            if policy == 'lose': break
            losses += 1
            if losses == 1: d = send('press BackLayer.continueGame', 'wait 1')
            else: d = send('press BackLayer.leaveGame', 'wait 1')
            continue
        if d['scene'] == 'GameLoginScene':
            if losses >= 2 and has('GameLoginScene.continueGame') and losses < 3:
                losses += 1; d = send('press GameLoginScene.continueGame', 'wait 1'); continue
            if losses >= 3: break
            d = send('press GameLoginScene.newGameStart', 'wait 1'); continue
        run = d.get('run')
        if not run or not run['touchEnabled']:
            d = send('wait 0.5'); continue
        gs = [g for g in groups(run['board']) if len(g) >= 2]
        if not gs: d = send('wait 0.5'); continue
        moves += 1
        losing = policy in ('worst', 'lose') or (policy == 'best-then-lose' and run['stage'] >= 6)
        if losing: gs.sort(key=len)
        else: gs.sort(key=lambda g: -len(g))
        c, r = min(gs[0], key=lambda t: (t[1], t[0]))
        props = policy not in ('best-then-lose', 'lose') or (policy == 'best-then-lose' and run['stage'] < 3)
        if props and moves % 9 == 4 and has('GameRunScene.doBomb'):
            d = send('press GameRunScene.doBomb', f'cell {c} {r}', 'wait 2'); continue
        if props and moves % 9 == 7 and has('GameRunScene.doPaint'):
            d = send('press GameRunScene.doPaint', f'cell {c} {r}', 'wait 1'); continue
        if props and moves % 13 == 11 and has('GameRunScene.dorainBow'):
            d = send('press GameRunScene.dorainBow', 'wait 1'); continue
        if props and moves % 17 == 5:
            d = send(f'cell {c} {r}', 'wait 0.1', 'background', 'wait 1', 'foreground', 'wait 2'); continue
        d = send(f'cell {c} {r}', 'wait 1.5')
    p.stdin.write('quit\n'); p.stdin.close(); p.wait()
    header = f'# clock {clock}\n# A whole game recorded by tools/record-run.py ({policy}, {steps} steps).\n'
    open(out_script, 'w').write(header + '\n'.join(lines) + '\n')
    print(out_script, len(lines), 'lines, stage', (d.get('run') or {}).get('stage'), 'losses', losses, file=sys.stderr)

if __name__ == '__main__':
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.argv[5])
