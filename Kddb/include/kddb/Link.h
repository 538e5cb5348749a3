// Associativity links: a link says that the associate (a dimension) has a link point lying on a
// vertex of the subject (the measured graphic). Each drawing keeps its links in one table; a
// link's id is its entry id there, its name the subject's graphic id in 8 hexadecimal digits and
// its data the associate's graphic id.
#pragma once

#include "kddb/KddbTypes.h"

// The links table of the drawing, made anew or disposed (nothing else owns its entries).
KDDB_API Table* LinkTableNew(Drawing* drawing);
KDDB_API void LinkTableDispose(Drawing* drawing);

// The live graphic of that id in the drawing's tree (depth first from the root), or null.
KDDB_API Graphic* DrawingGetGraphicFromID(Drawing* drawing, uint32_t id);

// The graphic ids a link joins; 0 for an unknown link or without a links table.
KDDB_API uint32_t LinkGetSubjectID(Drawing* drawing, uint16_t link);
KDDB_API uint32_t LinkGetAssociateID(Drawing* drawing, uint16_t link);

// Walks the links of a subject, of an associate, of both or all; 0 when there are no more.
// iterator may be null for LinkGetFirst when no walk follows. LinkGetNext with an associate walks
// by associate, whatever subject is given.
KDDB_API uint16_t LinkGetFirst(Drawing* drawing, uint32_t* iterator, Graphic* subject, Graphic* associate);
KDDB_API uint16_t LinkGetNext(Drawing* drawing, uint32_t* iterator, Graphic* subject, Graphic* associate);

// The id of the new or existing link between the two; 0 for a null graphic, a graphic without an
// id or without a links table. A selected subject selects its new associate through the link.
KDDB_API uint16_t LinkNew(Drawing* drawing, Graphic* subject, Graphic* associate);
// Deletes the link and refreshes the flags of both graphics; a selected subject lets go of the
// associate's selection through the link.
KDDB_API void LinkDelete(Drawing* drawing, uint16_t link);
// Sets or clears GF_LINK_SUBJECT and GF_LINK_ASSOCIATE from the links table.
KDDB_API void LinkUpdateGraphicFlags(Drawing* drawing, Graphic* graphic);

// Deletes the links of which the graphic is the associate when none of its link points lies on a
// snap vertex of the subject (any vertex of a text); each deletion is recorded for undo. The
// graphic must be in a drawing's tree. Returns the number of links deleted.
KDDB_API int32_t LinkRelinkAssociate(Graphic* associate);

// Makes the arc a link subject for the link points of the associate that lie on it or at its
// centre: appends a link vertex for each point not yet present and makes (and records for undo)
// the link when there is none. The number of link vertices appended; 0 for a generated arc or
// when the link cannot be made.
KDDB_API int32_t ArcAddAssociate(Graphic* arc, Graphic* associate, Drawing* drawing);

// Links the associate to every graphic of the drawing that it touches at the point: a graphic
// with one of its node vertices there, an arc through its centre or an end (radius and diameter
// dimensions take arcs only). Generated and unchangeable graphics are passed over; each link made
// is recorded for undo. The number of links made.
KDDB_API int32_t LinkCollectSubjects(Drawing* drawing, Graphic* associate, const Vertex* point);
// The same at every link point of the associate, in vertex order; an arc counts where a point
// lies on its curve.
KDDB_API int32_t LinkCollectAllSubjects(Drawing* drawing, Graphic* associate);

// Hands the links of a subject that goes away to whatever lies under its associates' link
// points: each associate drops the links that no longer touch, collects new subjects (never this
// one) and loses its link to this subject; all recorded for undo. Works over the links present
// at the call; nothing for a graphic that is no link subject. The number of links handed over.
KDDB_API int32_t LinkReplaceSubjectsForAssociates(Drawing* drawing, Graphic* subject);

// After a subject was replaced by a changed copy (which kept its id): the link points of every
// associate follow from the old subject's vertices to the new one's, linked children first, pair
// by pair. With keep 0 each associate is first replaced by a copy inserted after it (into
// parent, or its own parent for null) and both are recorded for undo. Associates are marked for
// regeneration; radius and diameter dimensions are linked to the new arc again.
KDDB_API void LinkUpdateAssociates(Drawing* drawing, Graphic* oldSubject, Graphic* newSubject, int32_t keep,
                                   Graphic* parent);
