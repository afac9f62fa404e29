// The floor the page's load is measured against: a bare page that paints a grey canvas of
// the board's size from a script of its own, and nothing else.
'use strict';
const canvas = document.createElement('canvas');
canvas.width = 544;
canvas.height = 440;
const context = canvas.getContext('2d', { alpha: false });
context.fillStyle = 'rgb(128, 128, 128)';
context.fillRect(0, 0, canvas.width, canvas.height);
document.body.append(canvas);
