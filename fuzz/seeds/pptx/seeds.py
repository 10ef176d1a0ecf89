#!/usr/bin/python3
"""Writes the small decks that seed fuzz_pptx (every document of tests/fixtures/pptx is over the
seed size cap): /usr/bin/python3 seeds.py (from this folder, fuzz/seeds/pptx). Each deck is a
least presentation (one master, one layout) whose slide shows one family of what the importer
reads: formatted runs with a link, a field and a break in lists; a table with merged cells; a
picture, a group and a connector; notes and comments. The last is the first deck in the
single-file form."""
import base64
import zipfile

P = "http://schemas.openxmlformats.org/presentationml/2006/main"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "application/vnd.openxmlformats-officedocument.presentationml."
PNG = base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")


def rels(items):
    body = "".join(
        "<Relationship Id='rId%d' Type='%s' Target='%s'%s/>"
        % (i + 1, t if t.startswith("http") else R + "/" + t, target, " TargetMode='External'" if ext else "")
        for i, (t, target, ext) in enumerate(items))
    return "<Relationships xmlns='%s'>%s</Relationships>" % (RELS, body)


def tree(root, shapes, extra=""):
    return ("<p:%s xmlns:p='%s' xmlns:a='%s' xmlns:r='%s'><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id='1' name=''/>"
            "<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>%s</p:spTree></p:cSld>%s</p:%s>"
            % (root, P, A, R, shapes, extra, root))


def shape(sid, paragraphs, placeholder=""):
    return ("<p:sp><p:nvSpPr><p:cNvPr id='%d' name='s%d'/><p:cNvSpPr/><p:nvPr>%s</p:nvPr></p:nvSpPr><p:spPr>"
            "<a:xfrm><a:off x='457200' y='%d'/><a:ext cx='8229600' cy='1143000'/></a:xfrm></p:spPr>"
            "<p:txBody><a:bodyPr/><a:lstStyle/>%s</p:txBody></p:sp>"
            % (sid, sid, placeholder, 274638 + sid * 1200000, paragraphs))


TEXT = shape(2, "<a:p><a:r><a:rPr lang='en-US' b='1'/><a:t>Title</a:t></a:r></a:p>", "<p:ph type='title'/>") + shape(
    3,
    "<a:p><a:pPr marL='342900' indent='-342900'><a:buFont typeface='Arial'/><a:buChar char='&#8226;'/></a:pPr>"
    "<a:r><a:rPr lang='en-US' sz='2400' i='1'><a:solidFill><a:srgbClr val='FF0000'/></a:solidFill></a:rPr>"
    "<a:t>red </a:t></a:r><a:r><a:rPr lang='en-US' u='sng'><a:hlinkClick r:id='rId2'/></a:rPr><a:t>link</a:t>"
    "</a:r><a:br><a:rPr lang='en-US'/></a:br><a:fld id='{5C7A2A3E-0000-4000-8000-000000000001}' type='slidenum'>"
    "<a:rPr lang='en-US'/><a:t>1</a:t></a:fld><a:endParaRPr lang='en-US'/></a:p>"
    "<a:p><a:pPr lvl='1' algn='ctr'><a:buAutoNum type='arabicPeriod'/></a:pPr><a:r><a:rPr lang='de-DE' strike='sngStrike'"
    " baseline='30000'><a:latin typeface='Courier New'/></a:rPr><a:t>zwei</a:t></a:r></a:p>"
    "<a:p><a:pPr><a:buNone/><a:lnSpc><a:spcPct val='150000'/></a:lnSpc></a:pPr><a:endParaRPr lang='en-US'/></a:p>")

CELL = "<a:tc%s><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang='en-US'/><a:t>%s</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>"
TABLE = ("<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id='4' name='t'/><p:cNvGraphicFramePr/><p:nvPr/>"
         "</p:nvGraphicFramePr><p:xfrm><a:off x='0' y='0'/><a:ext cx='6096000' cy='741680'/></p:xfrm><a:graphic>"
         "<a:graphicData uri='http://schemas.openxmlformats.org/drawingml/2006/table'><a:tbl><a:tblPr firstRow='1'/>"
         "<a:tblGrid><a:gridCol w='2032000'/><a:gridCol w='2032000'/><a:gridCol w='2032000'/></a:tblGrid>"
         "<a:tr h='370840'>" + CELL % (" gridSpan='2'", "wide") + CELL % (" hMerge='1'", "") + CELL % (" rowSpan='2'", "tall")
         + "</a:tr><a:tr h='370840'>" + CELL % ("", "a") + CELL % ("", "b") + CELL % (" vMerge='1'", "")
         + "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>")

PICTURE = ("<p:pic><p:nvPicPr><p:cNvPr id='5' name='p' descr='dot'/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
           "<p:blipFill><a:blip r:embed='rId2'/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>"
           "<a:off x='0' y='0'/><a:ext cx='914400' cy='914400'/></a:xfrm><a:prstGeom prst='rect'/></p:spPr></p:pic>"
           "<p:grpSp><p:nvGrpSpPr><p:cNvPr id='6' name='g'/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr>"
           "<a:xfrm><a:off x='0' y='0'/><a:ext cx='10' cy='10'/><a:chOff x='0' y='0'/><a:chExt cx='10' cy='10'/>"
           "</a:xfrm></p:grpSpPr>" + shape(7, "<a:p><a:r><a:rPr lang='en-US'/><a:t>inside</a:t></a:r></a:p>")
           + "</p:grpSp><p:cxnSp><p:nvCxnSpPr><p:cNvPr id='8' name='c'/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr>"
           "<p:spPr><a:prstGeom prst='line'/></p:spPr></p:cxnSp>")

NOTES = tree("notes", shape(2, "<a:p><a:r><a:rPr lang='en-US'/><a:t>spoken words</a:t></a:r></a:p>",
                            "<p:ph type='body' idx='1'/>"))
COMMENTS = ("<p:cmLst xmlns:p='%s'><p:cm authorId='0' dt='2026-01-02T03:04:05.000' idx='1'><p:pos x='10' y='10'/>"
            "<p:text>a remark</p:text></p:cm></p:cmLst>" % P)
AUTHORS = ("<p:cmAuthorLst xmlns:p='%s'><p:cmAuthor id='0' name='Ann' initials='A' lastIdx='1' clrIdx='0'/>"
           "</p:cmAuthorLst>" % P)


def deck(slide_shapes, slide_rels=(), extra_parts=None, extra_types=""):
    parts = {
        "[Content_Types].xml":
            "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
            "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
            "<Default Extension='xml' ContentType='application/xml'/><Default Extension='png' ContentType='image/png'/>"
            "<Override PartName='/ppt/presentation.xml' ContentType='" + CT + "presentation.main+xml'/>"
            "<Override PartName='/ppt/slides/slide1.xml' ContentType='" + CT + "slide+xml'/>"
            "<Override PartName='/ppt/slideMasters/slideMaster1.xml' ContentType='" + CT + "slideMaster+xml'/>"
            "<Override PartName='/ppt/slideLayouts/slideLayout1.xml' ContentType='" + CT + "slideLayout+xml'/>"
            + extra_types + "</Types>",
        "_rels/.rels": rels([("officeDocument", "ppt/presentation.xml", False)]),
        "ppt/presentation.xml":
            "<p:presentation xmlns:p='%s' xmlns:r='%s'><p:sldMasterIdLst><p:sldMasterId id='2147483648' r:id='rId1'/>"
            "</p:sldMasterIdLst><p:sldIdLst><p:sldId id='256' r:id='rId2'/></p:sldIdLst>"
            "<p:sldSz cx='9144000' cy='6858000'/><p:notesSz cx='6858000' cy='9144000'/></p:presentation>" % (P, R),
        "ppt/_rels/presentation.xml.rels": rels([("slideMaster", "slideMasters/slideMaster1.xml", False),
                                                  ("slide", "slides/slide1.xml", False)]),
        "ppt/slideMasters/slideMaster1.xml": tree(
            "sldMaster", shape(2, "<a:p><a:endParaRPr lang='en-US'/></a:p>", "<p:ph type='title'/>"),
            "<p:sldLayoutIdLst><p:sldLayoutId id='2147483649' r:id='rId1'/></p:sldLayoutIdLst><p:txStyles>"
            "<p:titleStyle><a:lvl1pPr><a:defRPr sz='4400'/></a:lvl1pPr></p:titleStyle><p:bodyStyle><a:lvl1pPr>"
            "<a:defRPr sz='3200'/></a:lvl1pPr></p:bodyStyle></p:txStyles>"),
        "ppt/slideMasters/_rels/slideMaster1.xml.rels": rels([("slideLayout", "../slideLayouts/slideLayout1.xml",
                                                                False)]),
        "ppt/slideLayouts/slideLayout1.xml": tree("sldLayout", ""),
        "ppt/slideLayouts/_rels/slideLayout1.xml.rels": rels([("slideMaster", "../slideMasters/slideMaster1.xml",
                                                               False)]),
        "ppt/slides/slide1.xml": tree("sld", slide_shapes),
        "ppt/slides/_rels/slide1.xml.rels": rels([("slideLayout", "../slideLayouts/slideLayout1.xml", False)]
                                                 + list(slide_rels)),
    }
    parts.update(extra_parts or {})
    return parts


def write_zip(name, parts):
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as z:
        for entry, data in parts.items():
            z.writestr(entry, data)


def write_flat(name, parts):
    types = {"ppt/presentation.xml": CT + "presentation.main+xml", "ppt/slides/slide1.xml": CT + "slide+xml",
             "ppt/slideMasters/slideMaster1.xml": CT + "slideMaster+xml",
             "ppt/slideLayouts/slideLayout1.xml": CT + "slideLayout+xml"}
    out = ["<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<?mso-application progid='PowerPoint.Show'?>\n"
           "<pkg:package xmlns:pkg='http://schemas.microsoft.com/office/2006/xmlPackage'>"]
    for entry, data in parts.items():
        if entry == "[Content_Types].xml":
            continue
        kind = "application/vnd.openxmlformats-package.relationships+xml" if entry.endswith(".rels") else types.get(
            entry, "application/xml")
        out.append("<pkg:part pkg:name='/%s' pkg:contentType='%s'><pkg:xmlData>%s</pkg:xmlData></pkg:part>"
                   % (entry, kind, data))
    out.append("</pkg:package>")
    with open(name, "w", encoding="utf-8") as f:
        f.write("".join(out))


text = deck(TEXT, [("hyperlink", "https://example.com/", True)])
write_zip("seed-text.pptx", text)
write_zip("seed-table.pptx", deck(TABLE))
write_zip("seed-picture.pptx", deck(PICTURE, [("image", "../media/image1.png", False)], {"ppt/media/image1.png": PNG}))
write_zip("seed-notes-comments.pptx", deck(
    shape(2, "<a:p><a:r><a:rPr lang='en-US'/><a:t>spoken about</a:t></a:r></a:p>"),
    [("notesSlide", "../notesSlides/notesSlide1.xml", False), ("comments", "../comments/comment1.xml", False)],
    {"ppt/notesSlides/notesSlide1.xml": NOTES,
     "ppt/notesSlides/_rels/notesSlide1.xml.rels": rels([("slide", "../slides/slide1.xml", False)]),
     "ppt/comments/comment1.xml": COMMENTS, "ppt/commentAuthors.xml": AUTHORS},
    "<Override PartName='/ppt/notesSlides/notesSlide1.xml' ContentType='" + CT + "notesSlide+xml'/>"
    "<Override PartName='/ppt/comments/comment1.xml' ContentType='" + CT + "comments+xml'/>"))
write_flat("seed-text-flat.xml", text)
