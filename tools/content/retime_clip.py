#!/usr/bin/env python3
"""Stretches or shrinks one clip of an animation file to a new length, keeping the shape of its
keys: python3 tools/content/retime_clip.py content/anims/FILE.json Jump 0.6 (the horse's clips are
written by make_horses.py: change their lengths there)"""
import re,sys
path, name, new = sys.argv[1], sys.argv[2], float(sys.argv[3])
s=open(path).read()
i=s.index('"name": "%s"'%name); j=s.find('"name": ',i+10); j=len(s) if j<0 else j
block=s[i:j]
old=float(re.search(r'"length": ([0-9.]+)',block).group(1)); k=new/old
block=re.sub(r'"length": [0-9.]+','"length": %g'%new,block,count=1)
block=re.sub(r'"t": ([0-9.]+)',lambda m:'"t": %g'%round(float(m.group(1))*k,4),block)
open(path,'w').write(s[:i]+block+s[j:])
